#pragma once

#include "ipc/host/HostProgram.h"
#include "ipc/host/IHostAdapter.h"

// The host of the standalone program: constant answers, apart from the host
// kind and the host string, learnt once from the process that started it.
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
    bool isStandalone() override { return m_hostKind == Standalone; }
    QString hostVersionString() override { return m_hostString; }
    bool hasScriptParameters() override { return false; }
    bool isInSmartLayer() override { return false; }
    bool isPlayedBackInAction() override { return false; }
    bool hasSelection() override { return false; }
    bool isApplyDirectly() override { return false; }
    bool isSessionActive() override { return true; }
    int32_t hostKind() override { return m_hostKind; }
    int32_t bytesPerSample() override { return 0; }

    // Host kind 2 (external editor, which writes images back in place) when
    // the starter says so with LUMETRA_EXTERNAL_EDITOR=1, when the parent is
    // the photo manager ("lightroom.exe", case-sensitive), or when it is a
    // Windows program installed under Program Files (run through Wine); a
    // debugger parent (devenv.exe, msvsmon.exe) makes it 1 again. A native
    // parent is never judged by where it is installed: every shell lives in
    // /usr/bin, and a wrong 2 would overwrite the user's originals.
    static int32_t detectHostKind(const QString& parentPath, const QByteArray& explicitFlag);
    // The parent's name and version when it has a version record (the photo
    // manager as "LR"); empty for a parent without one.
    static QString hostString(const HostProgram& parent);

    HostProgram parentProgram() const { return m_parent; }

public slots:
    void onOK() override { }
    void onCancel() override { }
    void onFinishedRendering(int32_t, int32_t) override { }

private:
    int32_t m_hostKind = Standalone;
    QString m_hostString;
    HostProgram m_parent;
};
