#pragma once

// Scripts written the way comic writers write them, made from a seed: page headings,
// panel descriptions over several lines, captions, sound effects, dialogue with
// speakers, whispers and continuations, speaker lines in capitals with their words
// below, stray notes, and the odd full-width colon, carriage return or blank line.
// Shared by the parser's tests, its benchmark and its fuzz target.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace scriptsamples {

// About one stanza in `pagePercent` hundred is a page heading.
inline QString sampleScript(int stanzas, std::uint32_t seed, int pagePercent = 6)
{
    std::mt19937 random(seed);
    auto pick = [&](const QStringList& list) { return list[int(random() % std::uint32_t(list.size()))]; };
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const QStringList speakers = {"JOHN", "MARY", "Narrator", "DR. KANE", "THE MAYOR", "Lin", "JOHN SMITH", "ROBOT 9"};
    const QStringList words = {"the",  "city", "sleeps", "under", "rain", "and", "nobody", "sees", "a",     "shadow",
                               "move", "2.5",  "times",  "fast",  "(O.S.)", "hey", "what", "(quietly)", "run", "now"};
    auto sentence = [&](int count) {
        QStringList s;
        for (int i = 0; i < count; ++i)
            s << pick(words);
        QString text = s.join(u' ');
        text[0] = text[0].toUpper();
        return text + pick({".", "!", "?", "...", ""});
    };
    QString script;
    int page = 1;
    int panel = 1;
    for (int n = 0; n < stanzas; ++n) {
        const int kind = int(random() % 100);
        const bool pageHeading = int(random() % 1000) < pagePercent * 10;
        QString newline = chance(3) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        if (pageHeading) {
            script += chance(50) ? QStringLiteral("PAGE %1").arg(page) : QStringLiteral("Page %1: %2").arg(page).arg(sentence(4));
            ++page;
            panel = 1;
        } else if (kind < 16) {
            script += chance(70) ? QStringLiteral("PANEL %1: %2").arg(panel).arg(sentence(8))
                                 : QStringLiteral("Panel %1. %2").arg(panel).arg(sentence(6));
            for (int more = int(random() % 3); more > 0; --more)
                script += newline + sentence(9);
            ++panel;
        } else if (kind < 30) {
            script += pick({"CAP: ", "CAPTION: ", "Cap: "}) + sentence(7);
        } else if (kind < 35) {
            script += pick({"SFX: ", "sfx: ", "TITLE: "}) + pick({"BOOM", "KRAK", "THE END", "Fwoosh"});
        } else if (kind < 75) {
            script += pick(speakers) + pick({"", " WHISPER", " (CONT)", " (O.S.)", " THOUGHT", " (cont.)"}) +
                      (chance(5) ? QStringLiteral("\uFF1A ") : QStringLiteral(": ")) + sentence(int(random() % 12) + 1);
            if (chance(15))
                script += newline + sentence(5);
        } else if (kind < 85) {
            script += pick(speakers).toUpper() + newline + sentence(6);
        } else if (kind < 93) {
            script += sentence(10);
        } else {
            script += pick({"2.5: stuff", "Dr. Smith: hi", "JOHN:", "He (quietly) left", "Bob) hi", "WHISPER JOHN", "  "});
        }
        script += newline;
        if (chance(80))
            script += newline;
    }
    return script;
}

}  // namespace scriptsamples
