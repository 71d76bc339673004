#pragma once

// A script fragment in its pasteboard form, the private type HVScriptFragmentUTI: the
// fragment written with the XML object-graph coder (the document prefix), under the
// type's name as the MIME type. Reading makes nothing but the fragment class and the
// values of its texts, whatever the data names, so that the data of another program
// cannot have other stored classes made.

#include <ZVDodudKit/Model/Script/HVScriptFragment.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

inline const QString HVScriptFragmentUTI = QStringLiteral("com.zorvane.toonfold.script.text");

class HVScriptAppKitFragment : public HVScriptFragment {
public:
    using HVScriptFragment::HVScriptFragment;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The types the fragment is written in and read from: HVScriptFragmentUTI.
    QStringList writableTypesForPasteboard() const;
    static QStringList readableTypesForPasteboard();
    // The archived fragment for HVScriptFragmentUTI; a null array for any other type.
    QByteArray pasteboardPropertyListForType(const QString& type) const;
    // The fragment the data holds; null when it holds none (the reader's warnings are
    // logged).
    static std::shared_ptr<HVScriptAppKitFragment> fragmentWithPasteboardPropertyList(const QByteArray& data);

    // Adds the fragment to what the MIME data holds (the caller has prepared it: a drag
    // starts from empty data, a copy already holds the copied text).
    void writeToPasteboard(QMimeData& data) const;
    // The fragments the MIME data holds (at most one).
    static QList<std::shared_ptr<HVScriptAppKitFragment>> readFromPasteboard(const QMimeData& data);
};
