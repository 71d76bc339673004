#pragma once

// What a text element (a caption, a balloon's bubble) gives the script fragment it is
// made from, so that the fragment's emphasis can be carried over to its text
// (ZVDodudModel::applyStylesInFragment). The text elements and balloon bubbles adopt it.

#include <Platform/Text/AttributedString.h>

class ScriptFragmentText {
public:
    virtual ~ScriptFragmentText() = default;

    // The element's text.
    virtual platform::AttributedString string() const = 0;
    virtual void setString(const platform::AttributedString& string) = 0;
    // Fits the element to its laid-out text.
    virtual bool resizeToFitLayout() = 0;
};
