/*
 * Finds the installed file behind a Qt raw font and wraps it as a cairo font face. A lookup builds
 * a key from the family name and the font's 'head' table, takes the lock, then answers from the
 * cache or searches the files that fontconfig lists for the family. A FreeType face that matches
 * is handed to cairo together with a callback that frees it. One lock covers the cache, the
 * FreeType library and the search.
 */
#include <Platform/Graphics/detail/TextFontFaces.h>

#include <Platform/Core/SystemLog.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>

namespace platform::detail {

namespace {

std::mutex g_mutex;
// Created by the first search and kept, because the cached cairo faces hold FreeType faces that
// belong to it. Use it only under g_mutex.
FT_Library g_library = nullptr;
// By family and 'head' table; null entries remember fonts that were not found.
QHash<QByteArray, cairo_font_face_t*> g_faces;
const cairo_user_data_key_t g_faceKey = {};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

QByteArray headTable(FT_Face face)
{
    FT_ULong length = 0;
    // A null buffer with length 0 asks only for the table's size; the second call fills a buffer
    // of that size.
    if (FT_Load_Sfnt_Table(face, TTAG_head, 0, nullptr, &length) != 0 || length == 0)
        return {};
    QByteArray table(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, TTAG_head, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0)
        return {};
    return table;
}

// The installed faces of the family, in fontconfig's order, whose 'head' table equals
// the one given: the first such file becomes the cairo face.
cairo_font_face_t* findFace(const QString& family, const QByteArray& head)
{
    if (!g_library && FT_Init_FreeType(&g_library) != 0) {
        g_library = nullptr;
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    const QByteArray familyUtf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    cairo_font_face_t* found = nullptr;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(g_library, reinterpret_cast<const char*>(file), index, &face) != 0)
            continue;
        if (headTable(face) != head) {
            FT_Done_Face(face);
            continue;
        }
        found = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (cairo_font_face_status(found) != CAIRO_STATUS_SUCCESS
            || cairo_font_face_set_user_data(found, &g_faceKey, face, &doneFace) != CAIRO_STATUS_SUCCESS) {
            // doneFace is not attached on this path, so the FreeType face has to be freed by hand,
            // after the cairo face that refers to it.
            cairo_font_face_destroy(found);
            FT_Done_Face(face);
            found = nullptr;
        }
    }
    if (set)
        FcFontSetDestroy(set);
    return found;
}

}  // namespace

cairo_font_face_t* cairoFontFaceForRawFont(const QRawFont& font)
{
    if (!font.isValid())
        return nullptr;
    const QByteArray head = font.fontTable("head");
    if (head.isEmpty())
        return nullptr;
    // The zero byte marks where the family name ends and the table begins.
    const QByteArray key = font.familyName().toUtf8() + '\0' + head;
    std::lock_guard lock(g_mutex);
    const auto it = g_faces.constFind(key);
    if (it != g_faces.constEnd())
        return it.value();
    cairo_font_face_t* face = findFace(font.familyName(), head);
    if (!face)
        systemLog(QStringLiteral("no installed file for the font %1 %2; its text is drawn as outlines")
                      .arg(font.familyName(), font.styleName()));
    // A null result is stored too, so a missing font is searched for and logged once per key.
    g_faces.insert(key, face);
    return face;
}

}  // namespace platform::detail
