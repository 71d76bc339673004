#pragma once

// The platform's pasteboards. The general pasteboard is the system clipboard
// (QClipboard); named pasteboards live in the process. Contents are typed data: the
// platform's type names below travel as the usual MIME types (PDF as
// "application/pdf", TIFF as "image/tiff", file names as a URI list, text as plain
// text), every other type name (the application's private types) as a MIME type of
// that very name.
//
// Main thread only (the clipboard is the GUI's).

#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QMimeData;

namespace platform {

inline const QString PasteboardTypePDF = QStringLiteral("com.adobe.pdf");
inline const QString PasteboardTypeTIFF = QStringLiteral("public.tiff");
inline const QString PasteboardTypePNG = QStringLiteral("public.png");
inline const QString PasteboardTypeJPEG = QStringLiteral("public.jpeg");
inline const QString PasteboardTypeString = QStringLiteral("public.utf8-plain-text");
// A property list: an array of absolute file paths.
inline const QString FilenamesPboardType = QStringLiteral("NSFilenamesPboardType");

inline const QString GeneralPboard = QStringLiteral("Apple CFPasteboard general");

class Pasteboard {
public:
    // The system clipboard.
    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The pasteboard of that name, made at first use and kept for the process; the
    // general pasteboard's name answers the general pasteboard.
    static std::shared_ptr<Pasteboard> pasteboardWithName(const QString& name);
    // A new, empty pasteboard of its own (drags, tests); not kept by name.
    static std::shared_ptr<Pasteboard> pasteboardWithUniqueName();
    // A pasteboard holding what a drop or a clipboard offers.
    static std::shared_ptr<Pasteboard> pasteboardWithMimeData(const QMimeData& data);

    const QString& name() const { return m_name; }

    // ---- Writing. Each write of a new set of contents counts up the change count.
    int clearContents();
    bool setDataForType(const QByteArray& data, const QString& type);
    bool setStringForType(const QString& string, const QString& type);
    // Property lists are kept as XML property lists; the file-name type also as URIs.
    bool setPropertyListForType(const Value& propertyList, const QString& type);

    // ---- Reading
    // The types the contents are available in, in the order they were written.
    QStringList types() const;
    // The first of `types` that the pasteboard holds; empty when none.
    QString availableTypeFromArray(const QStringList& types) const;
    QByteArray dataForType(const QString& type) const;   // null when absent
    QString stringForType(const QString& type) const;
    Value propertyListForType(const QString& type) const;
    int changeCount() const { return m_changeCount; }

    // The contents as MIME data (for drags and the clipboard); the caller owns it.
    QMimeData* mimeData() const;

    static QString mimeTypeForType(const QString& type);
    static QString typeForMimeType(const QString& mimeType);

    explicit Pasteboard(QString name, bool system = false);

private:
    void contentsChanged();
    // The contents as they stand: the clipboard's for the general pasteboard.
    std::map<QString, QByteArray> contents() const;

    QString m_name;
    bool m_system;
    int m_changeCount = 0;
    QStringList m_order;                      // types in the order they were written
    std::map<QString, QByteArray> m_data;     // by type name
};

}  // namespace platform
