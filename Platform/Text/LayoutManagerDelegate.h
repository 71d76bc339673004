#pragma once

// What a layout manager tells its delegate. The default does nothing.

namespace platform {

class LayoutManager;
class TextContainer;

class LayoutManagerDelegate {
public:
    virtual ~LayoutManagerDelegate() = default;
    // Layout of `textContainer` is complete: the text ended in it (`atEnd`), or it is
    // full and the text goes on. A null container means that no container is left and
    // text is still to be laid out.
    virtual void layoutManagerDidCompleteLayoutForTextContainer(LayoutManager& layoutManager,
                                                                TextContainer* textContainer, bool atEnd)
    {
        (void)layoutManager;
        (void)textContainer;
        (void)atEnd;
    }
};

}  // namespace platform
