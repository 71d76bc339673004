/*
 * Supplies a plain ImageCell unless the caller passes a cell of its own.
 */
#include <Platform/UI/Controls/ImageView.h>

namespace platform {

ImageView::ImageView(QWidget* parent) : ImageView(std::make_unique<ImageCell>(), parent) {}

ImageView::ImageView(std::unique_ptr<ImageCell> cell, QWidget* parent) : Control(std::move(cell), parent) {}

}  // namespace platform
