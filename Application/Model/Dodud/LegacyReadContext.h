#pragma once

// What one reading of a first-version comic keeps while its pages are read: the table
// from identity strings to elements (one per document, so that a reference never
// resolves into another comic read in the same run), the references that point forward
// and are resolved when their page is complete, the picture references of the image
// elements, the two-colour gradients the styles remember for element overrides, and
// the warnings met on the way.

#include <Application/Model/Pictures/LegacyImageHandle.h>

#include <Platform/Core/Value.h>

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class Element;
class Stylesheet;
class StyleDef;
class ZVGradient;

class LegacyReadContext {
public:
    explicit LegacyReadContext(std::shared_ptr<Stylesheet> stylesheet = nullptr) : m_stylesheet(std::move(stylesheet)) {}

    const std::shared_ptr<Stylesheet>& stylesheet() const { return m_stylesheet; }
    void setStylesheet(std::shared_ptr<Stylesheet> stylesheet) { m_stylesheet = std::move(stylesheet); }

    // mapElement:toOID: and elementForOID:.
    void mapElement(const std::shared_ptr<Element>& element, const QString& oid);
    std::shared_ptr<Element> elementForOID(const QString& oid) const;

    // A panel or balloon reference that names an element not read yet.
    void setPendingPanel(const Element& element, const QString& oid) { m_pendingPanels.insert(&element, oid); }
    QString pendingPanel(const Element& element) const { return m_pendingPanels.value(&element); }
    void clearPendingPanel(const Element& element) { m_pendingPanels.remove(&element); }
    void setPendingBalloon(const Element& element, const QString& oid) { m_pendingBalloons.insert(&element, oid); }
    QString pendingBalloon(const Element& element) const { return m_pendingBalloons.value(&element); }
    void clearPendingBalloon(const Element& element) { m_pendingBalloons.remove(&element); }

    void setLegacyImageHandle(const std::shared_ptr<Element>& image, const LegacyImageHandle& handle);
    // The image elements read with their picture references, in reading order.
    const QList<std::pair<std::weak_ptr<Element>, LegacyImageHandle>>& legacyImageHandles() const { return m_handles; }

    // The style's remembered gradient ("tmpTF1Gradient"); it never enters the style.
    std::shared_ptr<ZVGradient> tf1Gradient(const StyleDef* style) const { return m_gradients.value(style); }
    void setTF1Gradient(const StyleDef* style, std::shared_ptr<ZVGradient> gradient);

    // Logged at WARN and kept for the document's warnings panel ({"type", "description"}).
    void warn(const QString& type, const QString& description);
    const QList<platform::ValueMap>& warnings() const { return m_warnings; }

private:
    std::shared_ptr<Stylesheet> m_stylesheet;
    QHash<QString, std::weak_ptr<Element>> m_identities;
    QHash<const Element*, QString> m_pendingPanels;
    QHash<const Element*, QString> m_pendingBalloons;
    QList<std::pair<std::weak_ptr<Element>, LegacyImageHandle>> m_handles;
    QHash<const StyleDef*, std::shared_ptr<ZVGradient>> m_gradients;
    QList<platform::ValueMap> m_warnings;
};
