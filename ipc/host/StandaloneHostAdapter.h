#pragma once

#include "ipc/host/IHostAdapter.h"

// The host of the standalone program: constant answers, apart from the host
// kind, learnt once from how the program was started.
class StandaloneHostAdapter : public IHostAdapter
{
    Q_OBJECT
public:
    explicit StandaloneHostAdapter(QObject* parent = nullptr);

    void getForegroundColor(int32_t& model, uint16_t components[4]) override;
    void getBackgroundColor(int32_t& model, uint16_t components[4]) override;
    bool canOutputToNewLayer() override { return false; }
    bool isTransparencyMask() override { return false; }
    bool isWholeImageSelected() override { return true; }
    bool isStandalone() override { return true; }
    QString hostVersionString() override { return m_hostString; }
    bool hasScriptParameters() override { return false; }
    bool isInSmartLayer() override { return false; }
    bool isPlayedBackInAction() override { return false; }
    bool hasSelection() override { return false; }
    bool isApplyDirectly() override { return false; }
    bool isSessionActive() override { return true; }
    int32_t hostKind() override { return m_hostKind; }
    int32_t bytesPerSample() override { return 0; }

    // Host kind 2 (external editor, which writes images back in place) only
    // when the parent process is a known photo manager or when the starter
    // says so explicitly with LUMETRA_EXTERNAL_EDITOR=1; never from where the
    // program happens to be installed.
    static int32_t detectHostKind(const QString& parentName, const QByteArray& explicitFlag);
    static QString parentProcessName();

public slots:
    void onOK() override {}
    void onCancel() override {}
    void onFinishedRendering(int32_t, int32_t) override {}

private:
    int32_t m_hostKind = Standalone;
    QString m_hostString;
};
