#pragma once

// One template package of the chooser: its title (the file name without extension), its
// preview picture ("QuickLook/Thumbnail.png", else "QuickLook/Thumbnail.tiff") and its
// URL. A package without a preview is no template.

#include <Platform/Core/Object.h>

#include <QString>
#include <QUrl>

#include <memory>

namespace platform {
class Image;
}

class DodudTemplate : public platform::Object {
public:
    // initWithURL: null when the package has no preview picture.
    static std::shared_ptr<DodudTemplate> templateWithURL(const QUrl& url);
    ~DodudTemplate() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& title() const { return m_title; }
    const QUrl& fileURL() const { return m_fileURL; }
    QString path() const { return m_fileURL.toLocalFile(); }
    // The package holds no comic index: a template of a script alone.
    bool isScript() const;
    const std::shared_ptr<platform::Image>& imageRepresentation() const { return m_thumbnail; }
    // The title in the application's string table, itself when untranslated.
    QString imageTitle() const;
    QString description() const;

    DodudTemplate(QString title, QUrl url, std::shared_ptr<platform::Image> thumbnail);

private:
    QString m_title;
    QUrl m_fileURL;
    std::shared_ptr<platform::Image> m_thumbnail;
};
