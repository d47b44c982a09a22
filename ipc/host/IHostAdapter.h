#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// What the program knows of the host it serves: a standalone run, a run as
// an external editor, or a session of the image editor's filter plug-in.
class IHostAdapter : public QObject
{
    Q_OBJECT
public:
    enum HostKind { Standalone = 1, ExternalEditor = 2, PluginSession = 3 };

    using QObject::QObject;
    ~IHostAdapter() override = default;

    virtual void getForegroundColor(int32_t& model, uint16_t components[4]) = 0;
    virtual void getBackgroundColor(int32_t& model, uint16_t components[4]) = 0;
    virtual bool canOutputToNewLayer() = 0;
    virtual bool isTransparencyMask() = 0;
    virtual bool isWholeImageSelected() = 0;
    virtual bool isStandalone() = 0;
    virtual QString hostVersionString() = 0;
    virtual bool hasScriptParameters() = 0;
    virtual bool isInSmartLayer() = 0;
    virtual bool isPlayedBackInAction() = 0;
    virtual bool hasSelection() = 0;
    virtual bool isApplyDirectly() = 0;
    virtual bool isSessionActive() = 0;
    virtual int32_t hostKind() = 0;
    virtual int32_t bytesPerSample() = 0;
    // During a render for the host: the host's abort request and its
    // progress display (a plug-in session forwards both over the link).
    virtual bool isAborted() { return false; }
    virtual void update(double) { }
    // Why the render for the host failed, in the user's words, told before
    // onFinishedRendering reports the failure: the host has the user's eyes
    // then, not this program's window.
    virtual void reportRenderFailure(const QString&) { }

signals:
    void exitApplication();
    void showUI();
    void hideUI();

public slots:
    virtual void onOK() = 0;
    virtual void onCancel() = 0;
    virtual void onFinishedRendering(int32_t imageId, int32_t result) = 0;
};
