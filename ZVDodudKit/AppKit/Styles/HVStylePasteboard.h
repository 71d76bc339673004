#pragma once

// The copied-style pasteboard: the named pasteboard "HVStylePasteboard" with one type,
// "HVStyleDataPboardType". Its data is an XML property list of a dictionary with the
// copying view's identity (HVStylePasteboardStyleDataSourceKey), the style type, which
// is also the class name of the element kind that takes the style
// (HVStylePasteboardStyleTypeKey), and the named style itself without any element's
// overrides (HVStylePasteboardStyleDataKey): an XML object graph of the StyleDef in the
// comic's namespace, whose root must be a StyleDef.
//
// The one reader and writer of that pasteboard: the comic view's copy and paste and the
// paste-style sheet use it. What it reads comes from outside the running view (another
// window, a damaged or foreign write): anything that is not such a dictionary with a
// style reads as no style. Main thread only.

#include <QString>

#include <memory>
#include <optional>

class StyleDef;

namespace platform {
class Pasteboard;
}

inline const QString HVStylePasteboardName = QStringLiteral("HVStylePasteboard");
inline const QString HVStyleDataPboardType = QStringLiteral("HVStyleDataPboardType");
inline const QString HVStylePasteboardStyleDataSourceKey = QStringLiteral("HVStylePasteboardStyleDataSourceKey");
inline const QString HVStylePasteboardStyleTypeKey = QStringLiteral("HVStylePasteboardStyleTypeKey");
inline const QString HVStylePasteboardStyleDataKey = QStringLiteral("HVStylePasteboardStyleDataKey");

class HVStylePasteboard {
public:
    struct Contents {
        QString source;   // the copying view's identity
        QString type;     // the style type
        std::shared_ptr<StyleDef> style;
    };

    // Over the process's named style pasteboard, or over another (drags, tests).
    HVStylePasteboard();
    explicit HVStylePasteboard(std::shared_ptr<platform::Pasteboard> pasteboard);

    const std::shared_ptr<platform::Pasteboard>& pasteboard() const { return m_pasteboard; }

    // Replaces the contents with a copy of the style; false when it cannot be encoded.
    bool writeStyle(const StyleDef& style, const QString& type, const QString& source);
    // What the pasteboard holds; nothing when it holds no style.
    std::optional<Contents> readStyle() const;
    // Whether it holds data of the style type (not yet decoded).
    bool hasStyleData() const;

    // The pasteboard data of a style, and back.
    static QByteArray dataWithStyle(const StyleDef& style, const QString& type, const QString& source);
    static std::optional<Contents> contentsWithData(const QByteArray& data);

private:
    std::shared_ptr<platform::Pasteboard> m_pasteboard;
};
