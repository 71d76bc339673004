#pragma once

// What travels with a comic's script besides its text: the keyword tables of the
// element types (which words mark a page, a panel, a caption, a lettering line or a
// balloon, and which pick a balloon's outline), the match-case flag, the title, issue,
// author, series and copyright that script printing puts in headers and footers, and
// the tab stops of the script text.
//
// The editor, the parser and the inspector all work on the very object the document's
// Script holds, so an edit in the inspector changes what is saved and what is parsed at
// once. Changing a table or the match-case flag posts ScriptMetaDataChangedNotification
// through ZVNotificationCenter; the other setters only announce their key to observers.
// Main thread only.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringList>

#include <memory>

class ScriptElementTypeMetaData;

class ScriptMetaData : public platform::Object {
public:
    // The default tables of caption, lettering, page, panel and balloon, no strings,
    // match case off, and one left tab stop: 2 in, 40 mm, 4 cm or 144 pt by the user's
    // page-size units (location 0 for a units value outside 0 to 3).
    ScriptMetaData();
    // A new map holding the same table objects, a copy of the tab stops, the same flag
    // and the strings.
    ScriptMetaData(const ScriptMetaData& other);
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override;

    // "metadataDict", "tabStops", "matchCase", then the strings that are set.
    void encodeWithCoder(platform::Coder& coder) const override;
    // Exactly what was stored, not the defaults: a document keeps its keywords whatever
    // the running build's language. A member of the wrong kind is left out with a
    // warning; a standard type whose table is missing gets its default table, with a
    // warning, so that the parser still knows its keywords.
    bool initWithCoder(platform::Coder& coder) override;

    // The five types that every script has a table for.
    static const QStringList& standardElementTypes();

    // The types that have a table, in the map's order (by name).
    QStringList elementTypes() const;
    // The table of a type; null when it has none.
    std::shared_ptr<ScriptElementTypeMetaData> metaDataForElementType(const QString& elementType) const;
    // Stores the table (null removes it) and posts ScriptMetaDataChangedNotification.
    void setMetaDataForElementType(std::shared_ptr<ScriptElementTypeMetaData> metaData, const QString& elementType);
    // The type name itself.
    QString displayNameForElementType(const QString& elementType) const { return elementType; }

    const platform::ValueMap& metaDataDictionary() const { return _metaDataDictionary; }

    // Stored and restored; keyword matching is always case-insensitive.
    bool matchCase() const { return _matchCase; }
    // Stores the flag and posts ScriptMetaDataChangedNotification.
    void setMatchCase(bool matchCase);

    // Left tab stops of the script text (platform::TextTab values, points).
    const platform::ValueList& tabStops() const { return _tabStops; }
    void setTabStops(const platform::ValueList& tabStops);

    // Null strings until set.
    const QString& author() const { return _author; }
    void setAuthor(const QString& author);
    const QString& title() const { return _title; }
    void setTitle(const QString& title);
    const QString& issue() const { return _issue; }
    void setIssue(const QString& issue);
    const QString& series() const { return _series; }
    void setSeries(const QString& series);
    const QString& copyright() const { return _copyright; }
    void setCopyright(const QString& copyright);

    // The location of a new script's tab stop for a units value, in points.
    static double defaultTabStopLocation(int units);

private:
    void postChange();

    platform::ValueList _tabStops;
    platform::ValueMap _metaDataDictionary;
    bool _matchCase = false;
    QString _author;
    QString _title;
    QString _issue;
    QString _series;
    QString _copyright;
};
