#pragma once

// A parser over a new script's keyword tables, stanzas in failure messages, and the
// comparison of two parses.

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <gtest/gtest.h>

#include <memory>

namespace parsertest {

inline std::shared_ptr<HVScriptMetaDataParser> parserFor(const QString& text,
                                                         std::shared_ptr<ScriptMetaData> metaData = std::make_shared<ScriptMetaData>())
{
    auto parser = std::make_shared<HVScriptMetaDataParser>();
    parser->setMetaData(std::move(metaData));
    parser->setText(text);
    parser->parse();
    return parser;
}

// The same stanzas (every field) and page offsets; the first difference otherwise.
inline ::testing::AssertionResult sameParse(const HVScriptMetaDataParser& a, const HVScriptMetaDataParser& b)
{
    const auto& x = a.stanzas();
    const auto& y = b.stanzas();
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (!x[i]->isEqualToStanza(*y[i]))
            return ::testing::AssertionFailure() << "stanza " << i << ":\n  " << x[i]->description().toStdString() << "\n  "
                                                 << y[i]->description().toStdString();
    }
    if (x.size() != y.size())
        return ::testing::AssertionFailure() << x.size() << " stanzas, not " << y.size();
    if (a.pageOffsets() != b.pageOffsets())
        return ::testing::AssertionFailure() << "page offsets differ (" << a.pageOffsets().size() << " and "
                                             << b.pageOffsets().size() << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace parsertest
