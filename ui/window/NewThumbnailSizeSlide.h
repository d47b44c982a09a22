#pragma once

#include <QWidget>

class CustomSlider;

// The thumbnail-size slider of the tool bar: positions 0..100 map to
// thumbnail sizes 30..400 (more resolution for the small sizes).
class NewThumbnailSizeSlide : public QWidget
{
    Q_OBJECT
public:
    explicit NewThumbnailSizeSlide(QWidget* parent = nullptr);

    static int sizeForPosition(int position);
    CustomSlider* slider() const { return m_slider; }
    int position() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(int size);

public slots:
    void onValuechanged(int val);

private:
    CustomSlider* m_slider;
};
