/*
 * Carries a script fragment through MIME data as an XML archive. Writing archives the fragment as
 * the root object and stores the bytes under HVScriptFragmentUTI. Reading looks for that type,
 * unarchives the root and returns it in a list. Both directions pass the same namespace prefix and
 * URL, which must stay matched.
 */
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QMimeData>

const platform::ClassInfo& HVScriptAppKitFragment::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<HVScriptAppKitFragment, HVScriptFragment>("HVScriptAppKitFragment").build();
    return info;
}

QStringList HVScriptAppKitFragment::writableTypesForPasteboard() const
{
    static const QStringList types = {HVScriptFragmentUTI};
    return types;
}

QStringList HVScriptAppKitFragment::readableTypesForPasteboard()
{
    return {HVScriptFragmentUTI};
}

QByteArray HVScriptAppKitFragment::pasteboardPropertyListForType(const QString& type) const
{
    if (type != HVScriptFragmentUTI)
        return QByteArray();
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    // The archive is of this very object when it is shared, else of a copy.
    std::shared_ptr<platform::Object> self = std::const_pointer_cast<platform::Object>(weak_from_this().lock());
    // The lock gives null when no shared_ptr owns this fragment, for example one on the stack. The
    // archiver needs an owning pointer, so a copy is archived then.
    if (!self)
        self = std::make_shared<HVScriptAppKitFragment>(*this);
    archiver.encodeRootObject(platform::Value(std::move(self)));
    return archiver.xmlData();
}

std::shared_ptr<HVScriptAppKitFragment> HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(const QByteArray& data)
{
    std::unique_ptr<ZVXMLUnarchiver> reader = ZVXMLUnarchiver::initWithData(data);
    if (!reader) {
        ZV_WARN(QStringLiteral("the script fragment on the pasteboard cannot be read"));
        return nullptr;
    }
    // Set before unarchiving, because objects are made while the data is read. The name comes from
    // the class info, so it follows the registered name.
    reader->setAllowedClasses({staticClassInfo().name()});
    QList<ZVXMLUnarchiver::Warning> warnings;
    const platform::Value root = reader->unarchiveObjectWithCustomNamespacePrefix(ZVDodudModel::DocumentNamespacePrefix,
                                                                                 ZVDodudModel::DocumentNamespaceURL, &warnings);
    auto fragment = root.objectAs<HVScriptAppKitFragment>();
    // A root of another class also ends up null here, so callers must test the result.
    if (!fragment)
        ZV_WARN(QStringLiteral("the pasteboard holds no script fragment"));
    return fragment;
}

void HVScriptAppKitFragment::writeToPasteboard(QMimeData& data) const
{
    data.setData(HVScriptFragmentUTI, pasteboardPropertyListForType(HVScriptFragmentUTI));
}

QList<std::shared_ptr<HVScriptAppKitFragment>> HVScriptAppKitFragment::readFromPasteboard(const QMimeData& data)
{
    QList<std::shared_ptr<HVScriptAppKitFragment>> fragments;
    // Data without the type gives an empty list at once, so ordinary copied text causes no warning
    // from the unarchiver.
    if (!data.hasFormat(HVScriptFragmentUTI))
        return fragments;
    // A failed read appends nothing, so the list never holds a null entry.
    if (auto fragment = fragmentWithPasteboardPropertyList(data.data(HVScriptFragmentUTI)))
        fragments.append(std::move(fragment));
    return fragments;
}
