#pragma once

#include "ui/controls/ParameterControl.h"
#include "ui/textures/ITextureBrowserWindow.h"

#include <QApplication>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

class TextureBrowser;

// A factory and a user textures folder of the test's own, with the media
// cache's texture folders pointed at them for the test's lifetime.
class TextureFolders
{
public:
    TextureFolders();
    ~TextureFolders();

    QString factoryData; // the factory data folder (holds Textures/)
    QString factory;     // <factoryData>/Textures/
    QString user;        // the user textures folder, ending in "/"

private:
    QTemporaryDir m_dir;
    std::function<QString()> m_oldFactory;
    std::function<QString()> m_oldUser;
};

// Writes a texture's three files into folder: descriptor base.f1s of type
// layerKey (English entry), thumbnail base_thumb.png and an image
// base + imageSuffix. layerText empty: the layer's registered default
// naming the image, switched on.
void writeTexture(const QString& folder, const QString& base, int layerKey, const QString& name,
                  const QString& category, const QString& imageSuffix = QStringLiteral("_rgb.jpg"),
                  const QString& layerText = QString());

// A picture file: w x h, an opaque frame of `frame` pixels round a
// transparent centre when alpha, else opaque grey.
void writePicture(const QString& path, int w, int h, bool alpha, int frame = 10);

// Field i (0-based) of a layer text.
QString layerField(const QString& text, int index);

// The protect location control a window would make: a button reporting "x y".
class FakeLocationControl : public ParameterControl
{
    Q_OBJECT
public:
    FakeLocationControl(int key, const QString& label, const QString& toolTip);
    QVector<int> GetKeys() const override { return {key}; }
    int key;

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int, QVariant) override { }
};

// The effect window as the panel meets it: it stores every reported value
// and pushes an undo step only when the set differs from the last one, as
// the real window does; it also reads the panel's pending random pick.
class FakeWindow : public QObject, public ITextureBrowserWindow
{
    Q_OBJECT
public:
    ParameterControl* makeProtectLocationControl(int key, const QString& label, const QString& toolTip) override;
    void bind(TextureBrowser* panel);

    QMap<int, QString> params;
    QList<QMap<int, QString>> undo;
    QStringList events; // "V <key> <value>" and "U"
    QList<QPair<int, QString>> pendingSeen;
    TextureBrowser* panel = nullptr;

public slots:
    void OnUIParameterChanged(int key, QVariant value);
    void AddStepToUndoStack();
};

QString keyName(int key);

// Runs action on the first modal widget of type T that shows up while the
// event loop runs (a dialog the code under test opens with exec()).
template <typename T>
void whenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}
