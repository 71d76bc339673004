#pragma once

// The object that travels with a comic's script text: its keyword tables and the other
// script settings (ScriptMetaData). The document stores it as the root of the package's
// "script.xml"; the text itself is the script editor's ("script.rtf").

#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QList>
#include <QString>

#include <memory>

class ScriptMetaData;

class Script : public platform::Object {
public:
    // A new script with the default keyword tables.
    Script();
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // "metaData".
    void encodeWithCoder(platform::Coder& coder) const override;
    // Metadata that is missing or failed to decode is replaced by the default one (the
    // reader has recorded the damage).
    bool initWithCoder(platform::Coder& coder) override;

    const std::shared_ptr<ScriptMetaData>& metaData() const { return _metaData; }
    // Stores a copy.
    void setMetaData(const std::shared_ptr<ScriptMetaData>& metaData);

    // The folder's "script.xml".
    static QString scriptXMLForPath(const QString& path);
    // The script of the package folder's "script.xml", read with the document prefix.
    // Null for a null path (logged) and when there is no such file. A file that cannot
    // be read as a script (damaged, or holding something else) gives a new script with
    // the default tables and the warning "Damaged script" in `warnings`, so that the
    // document still opens.
    static std::shared_ptr<Script> scriptWithContentsOfFile(const QString& path, QList<ZVXMLUnarchiver::Warning>* warnings);
    static std::shared_ptr<Script> scriptWithContentsOfFile(const QString& path);

    // The font attribute of new script text: "Courier Prime" at 12 points; empty where
    // that font is not installed. Made once per process.
    static const platform::ValueMap& defaultScriptTypingAttributes();

private:
    std::shared_ptr<ScriptMetaData> _metaData;
};
