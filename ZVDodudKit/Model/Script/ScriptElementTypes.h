#pragma once

// The names of the script's element types, by which the parser, the editor and the
// inspector compare stanza types, and the other names the script model shares.

#include <QString>

#include <cstdint>

inline const QString ScriptElementTypePage = QStringLiteral("page");
inline const QString ScriptElementTypePanel = QStringLiteral("panel");
inline const QString ScriptElementTypeCaption = QStringLiteral("caption");
inline const QString ScriptElementTypeBalloon = QStringLiteral("balloon");
inline const QString ScriptElementTypeLettering = QStringLiteral("lettering");

// Posted (object: the ScriptMetaData) when a keyword table or the match-case flag
// changes; every open script editor re-parses its whole script on it.
inline const QString ScriptMetaDataChangedNotification = QStringLiteral("ScriptMetaDataChangedNotification");

// Declared for element user info; nothing reads or writes them yet.
inline const QString ScriptElementTypeKey = QStringLiteral("scriptElementType");
inline const QString ScriptElementSubtypeKey = QStringLiteral("scriptElementSubtype");

// The balloon subtype of a continuation stanza (a further balloon of the same speaker).
// It lies above the balloon outline types (0 speech, 1 thought, 2 exclaim, 4 whisper,
// 5 rough ... 11); every other subtype is an outline type.
constexpr std::int32_t kBalloonTypeContinuation = 13;
