#pragma once

// The thumbnail of one page beside the page-range fields: the picture fitted into the
// view inside a gray bezel, drawn at the screen's pixels so it stays sharp on HiDPI
// screens. Without a picture only the bezel shows.

#include <QImage>
#include <QWidget>

#include <memory>

class ZVImage;

namespace ToonfoldUI {

class PageThumbnailView : public QWidget {
public:
    explicit PageThumbnailView(QWidget* parent = nullptr);

    // The page's thumbnail; null keeps the bezel only.
    void setImage(const std::shared_ptr<ZVImage>& image);
    const std::shared_ptr<ZVImage>& image() const { return m_image; }

    QSize sizeHint() const override { return QSize(54, 70); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ZVImage> m_image;
    QImage m_picture;
};

}  // namespace ToonfoldUI
