#pragma once

// The page-range controls every exporter's options view shares: "All pages" or a range
// typed into two fields, with the thumbnails of the pages at both ends. The controls
// show the exporter's state and hand every change to it: a keystroke in a field goes to
// Exporter::controlTextDidChange, which clamps the field to 1 … page count at once, and
// the field then shows the clamped text; the fields are enabled only for a range.

#include <Application/Exporters/Base/Exporter.h>

#include <QWidget>

#include <memory>

class QLineEdit;
class QRadioButton;

namespace ToonfoldUI {

class PageThumbnailView;

class PageRangeControls : public QWidget {
public:
    explicit PageRangeControls(const std::shared_ptr<Exporter>& exporter, QWidget* parent = nullptr);

    // Shows the exporter's page mode, fields and thumbnails.
    void refresh();

    QRadioButton* allPagesButton() const { return m_allPages; }
    QRadioButton* rangeButton() const { return m_range; }
    QLineEdit* fromField() const { return m_from; }
    QLineEdit* toField() const { return m_to; }
    PageThumbnailView* fromPageImage() const { return m_fromImage; }
    PageThumbnailView* toPageImage() const { return m_toImage; }

private:
    void fieldEdited(Exporter::PageField field, const QString& text);

    std::weak_ptr<Exporter> m_exporter;
    QRadioButton* m_allPages;
    QRadioButton* m_range;
    QLineEdit* m_from;
    QLineEdit* m_to;
    PageThumbnailView* m_fromImage;
    PageThumbnailView* m_toImage;
};

}  // namespace ToonfoldUI
