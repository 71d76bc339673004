#include <Platform/Text/FontDatabase.h>

#include <fontconfig/fontconfig.h>

#include <QFile>


#include <algorithm>

namespace platform {

namespace {

// Gives a null string when the property has no value at this index, which is how the loops over
// numbered values find their end. The text is copied, so it outlives the pattern.
QString fcString(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A name that fontconfig may hold in several languages: the English one, else the first.
QString fcLocalizedString(FcPattern* pattern, const char* object, const char* langObject)
{
    // Names and languages are parallel lists: with languages "ja" and "en", i = 1 matches and the
    // second name is returned.
    for (int i = 0;; ++i) {
        const QString lang = fcString(pattern, langObject, i);
        if (lang.isNull())
            break;
        if (lang == QLatin1String("en") || lang.startsWith(QLatin1String("en-")))
            return fcString(pattern, object, i);
    }
    return fcString(pattern, object, 0);
}

std::shared_ptr<FontFace> faceFromPattern(FcPattern* pattern)
{
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return nullptr;   // bitmap strikes have no outlines to draw
    auto face = std::make_shared<FontFace>();
    face->familyName = fcLocalizedString(pattern, FC_FAMILY, FC_FAMILYLANG);
    face->faceName = fcLocalizedString(pattern, FC_STYLE, FC_STYLELANG);
    face->fullName = fcLocalizedString(pattern, FC_FULLNAME, FC_FULLNAMELANG);
    face->postScriptName = fcString(pattern, FC_POSTSCRIPT_NAME);
    face->filePath = fcString(pattern, FC_FILE);
    if (face->familyName.isEmpty() || face->filePath.isEmpty())
        return nullptr;
    // The fallbacks build on each other, so their order matters: a face with only the family
    // "DejaVu Sans" gets "Regular", then "DejaVu Sans Regular", then "DejaVuSansRegular". load()
    // uses the last one as its key for duplicates.
    if (face->faceName.isEmpty())
        face->faceName = QStringLiteral("Regular");
    if (face->fullName.isEmpty())
        face->fullName = face->familyName + QLatin1Char(' ') + face->faceName;
    if (face->postScriptName.isEmpty()) {
        face->postScriptName = face->fullName;
        face->postScriptName.remove(QLatin1Char(' '));
    }
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    face->fileIndex = index;

    double weight = FC_WEIGHT_REGULAR;
    int intValue = 0;
    // A value that is neither a double nor an integer, such as the range of a variable font, fails
    // both reads and counts as regular. Width is read the same way.
    if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) {
        weight = FcPatternGetInteger(pattern, FC_WEIGHT, 0, &intValue) == FcResultMatch ? intValue : FC_WEIGHT_REGULAR;
    }
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    double width = FC_WIDTH_NORMAL;
    if (FcPatternGetDouble(pattern, FC_WIDTH, 0, &width) != FcResultMatch)
        width = FcPatternGetInteger(pattern, FC_WIDTH, 0, &intValue) == FcResultMatch ? intValue : FC_WIDTH_NORMAL;

    face->fcWeight = weight;
    face->weight = fontWeightFromFontconfig(weight);
    face->fcWidth = int(width);
    if (slant != FC_SLANT_ROMAN)
        face->traits |= ItalicFontMask;
    // Tested on fontconfig's weight, not the mapped one: 150 lies nearest demi-bold (180) and maps
    // to 8, yet gets no bold trait.
    if (weight >= FC_WEIGHT_DEMIBOLD)
        face->traits |= BoldFontMask;
    if (width < FC_WIDTH_NORMAL)
        face->traits |= CondensedFontMask;
    else if (width > FC_WIDTH_NORMAL)
        face->traits |= ExpandedFontMask;
    return face;
}

// PostScript names are unique within a snapshot, so no two members tie. FontManager takes the
// first of equally good faces, so this order also settles its choice.
bool memberOrder(const FontFaceRef& a, const FontFaceRef& b)
{
    if (a->weight != b->weight)
        return a->weight < b->weight;
    if (a->traits != b->traits)
        return a->traits < b->traits;
    return a->postScriptName < b->postScriptName;
}

}  // namespace

FontDatabase& FontDatabase::shared()
{
    static FontDatabase database;
    return database;
}

FontDatabase::FontDatabase() : m_snapshot(load()) {}

std::shared_ptr<const FontDatabase::Snapshot> FontDatabase::load()
{
    auto snapshot = std::make_shared<Snapshot>();
    FcConfig* config = FcInitLoadConfigAndFonts();
    // An empty snapshot, not null, because lookups dereference it unchecked.
    if (!config)
        return snapshot;

    FcPattern* all = FcPatternCreate();
    // A listed pattern carries only these properties, so whatever faceFromPattern() reads has to
    // be named here too.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME,
                                            FC_FULLNAMELANG, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT,
                                            FC_SLANT, FC_WIDTH, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(config, all, objects);
    std::vector<std::shared_ptr<FontFace>> faces;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            if (auto face = faceFromPattern(set->fonts[i]))
                faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);

    // The same face may be installed twice (a link, another format): the first file by
    // path wins, so the choice does not depend on fontconfig's listing order.
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        return a->filePath != b->filePath ? a->filePath < b->filePath : a->fileIndex < b->fileIndex;
    });
    for (auto& face : faces) {
        if (snapshot->byPostScriptName.contains(face->postScriptName))
            continue;
        FontFaceRef ref = face;
        snapshot->faces.push_back(ref);
        snapshot->byPostScriptName.insert(ref->postScriptName, ref);
        // Different faces can share a full name; the first by path keeps it.
        if (!snapshot->byFullName.contains(ref->fullName))
            snapshot->byFullName.insert(ref->fullName, ref);
        snapshot->byFamily[ref->familyName].push_back(ref);
    }
    for (auto& members : snapshot->byFamily)
        std::sort(members.begin(), members.end(), memberOrder);
    snapshot->families = snapshot->byFamily.keys();
    std::sort(snapshot->families.begin(), snapshot->families.end(), [](const QString& a, const QString& b) {
        // QHash gives its keys in no fixed order, so names that differ only in case need the
        // second comparison: "Arial" comes before "arial".
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    // The user font: fontconfig's choice for sans-serif text.
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, request, &result)) {
        const QString file = fcString(match, FC_FILE);
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The match may name a file that was skipped as a duplicate. Then no face is found here
        // and the fallback below takes the first face by path; userFace stays null only when there
        // are no faces.
        for (const auto& face : snapshot->faces) {
            if (face->filePath == file && face->fileIndex == index) {
                snapshot->userFace = face;
                break;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(request);
    if (!snapshot->userFace && !snapshot->faces.empty())
        snapshot->userFace = snapshot->faces.front();
    FcConfigDestroy(config);
    return snapshot;
}

std::shared_ptr<const FontDatabase::Snapshot> FontDatabase::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_snapshot;
}

void FontDatabase::reload()
{
    // Loading comes before the lock, so lookups go on with the old snapshot during the slow scan.
    auto fresh = load();
    std::lock_guard guard(m_lock);
    m_snapshot = std::move(fresh);
}

FontFaceRef FontDatabase::faceWithName(const QString& name) const
{
    const auto s = snapshot();
    if (auto face = s->byPostScriptName.value(name))
        return face;
    return s->byFullName.value(name);
}

QStringList FontDatabase::familyNames() const
{
    return snapshot()->families;
}

std::vector<FontFaceRef> FontDatabase::facesOfFamily(const QString& family) const
{
    return snapshot()->byFamily.value(family);
}

FontFaceRef FontDatabase::userFace() const
{
    return snapshot()->userFace;
}

}  // namespace platform

namespace platform {

bool FontDatabase::setStandInConfigurationFile(const QString& path)
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return false;
    const QByteArray file = QFile::encodeName(path);
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.constData()), FcTrue)) {
        FcConfigDestroy(config);
        // A file that fails to load also drops the rules set earlier.
        std::lock_guard guard(m_lock);
        m_standIns.reset();
        return false;
    }
    std::shared_ptr<void> rules(config, [](void* c) { FcConfigDestroy(static_cast<FcConfig*>(c)); });
    std::lock_guard guard(m_lock);
    // This destroys the old configuration, so it must happen under the lock that
    // standInForFamily() holds while using it.
    m_standIns = std::move(rules);
    return true;
}

std::optional<FontDatabase::StandIn> FontDatabase::standInForFamily(const QString& family) const
{
    // Taken before m_lock, because snapshot() locks the same non-recursive mutex and would
    // deadlock inside the block below.
    const auto s = snapshot();
    if (s->byFamily.contains(family))
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    {
        std::lock_guard guard(m_lock);
        if (!m_standIns) {
            FcPatternDestroy(pattern);
            return std::nullopt;
        }
        FcConfigSubstitute(static_cast<FcConfig*>(m_standIns.get()), pattern, FcMatchPattern);
    }
    std::optional<StandIn> standIn;
    for (int i = 0;; ++i) {
        const QString candidate = fcString(pattern, FC_FAMILY, i);
        if (candidate.isNull())
            break;
        // If the rules turn "Foo" into "Bar", "Baz", "Foo" and only "Baz" is installed, "Bar" is
        // passed over and "Baz" is taken. The requested name itself is skipped in any letter case.
        if (candidate.compare(family, Qt::CaseInsensitive) != 0 && s->byFamily.contains(candidate)) {
            standIn = StandIn{candidate, std::nullopt};
            break;
        }
    }
    if (standIn) {
        // The pattern began with a family alone, so a weight found here was set by the rules.
        // FcDefaultSubstitute is not called, as it would fill in a weight of its own. A rule's 200
        // (bold) becomes 9.
        double weight = 0;
        int intWeight = 0;
        if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
            standIn->weight = fontWeightFromFontconfig(weight);
        else if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &intWeight) == FcResultMatch)
            standIn->weight = fontWeightFromFontconfig(intWeight);
    }
    FcPatternDestroy(pattern);
    return standIn;
}

}  // namespace platform
