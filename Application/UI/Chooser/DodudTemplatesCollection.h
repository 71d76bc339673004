#pragma once

// A named row of the template chooser: the templates of one folder (its own entries,
// not its sub-folders'), or a category heading that gathers the templates of the rows
// under it. Contents load at first use.

#include <Platform/Core/Object.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DodudTemplate;

class DodudTemplatesCollection : public platform::Object {
public:
    // initWithName:path:categoryCollection: (a null path: a category, or an empty row).
    DodudTemplatesCollection(QString name, QString path, bool categoryCollection);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The localized name as given; the row shows a category as "  name" in bold and any
    // other row as "\tname" (displayName).
    const QString& name() const { return m_name; }
    QString displayName() const;
    const QString& path() const { return m_path; }
    bool categoryCollection() const { return m_categoryCollection; }
    bool collectScripts() const { return m_collectScripts; }
    void setCollectScripts(bool flag) { m_collectScripts = flag; }

    // The folder's "tftemplate" and "tf2tpl" packages that have a preview, in localized
    // order; script-only ones only when the row collects scripts. Nothing for no path.
    void loadTemplates();
    std::size_t countOfTemplates();
    void insertObjectInTemplatesAtIndex(std::shared_ptr<DodudTemplate> item, std::size_t index);
    const std::shared_ptr<DodudTemplate>& objectInTemplatesAtIndex(std::size_t index);
    const std::vector<std::shared_ptr<DodudTemplate>>& templates();

    QString description() const;

private:
    QString m_name;
    QString m_path;
    bool m_categoryCollection = false;
    bool m_collectScripts = false;
    std::optional<std::vector<std::shared_ptr<DodudTemplate>>> m_contents;
};
