#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class ImageMediaItem;
class SettingThumbnail;
class SettingsScene;

// Runs a program; false with its output in *log when it fails or is missing.
bool runTool(const QString& program, const QStringList& arguments, QString* log = nullptr,
             const QStringList& environment = QStringList());
// ImageMagick's normalised RMSE between two images, -1 when compare fails.
double compareRmse(const QString& a, const QString& b);
// Copies every step-th factory look (sorted by file name), count of them,
// into root; returns the copied file paths.
QStringList copyFactoryLooks(const QString& factoryData, const QString& root, int count);
// The factory data built with the program.
QString builtFactoryData();
// The thumbnails of open categories inside the first view of the scene.
QList<SettingThumbnail*> visibleThumbnails(SettingsScene& scene);
bool isRendered(SettingsScene& scene, SettingThumbnail* item);
double meanAbsDifference(const QImage& a, const QImage& b);
