#pragma once

// What an operator asks of its owner: whether to provide a handle set, read-out or
// extra action, the snapping helpers, the zoom, whether a user gesture is under way and
// the comic view. Every question is required. The selection tool answers it for its
// element editors, the comic view for every tool. Operators hold their delegate weakly.

#include <Platform/Core/ClassInfo.h>

#include <QString>

#include <memory>

class HVOperator;
class HVSmartGridSnapper;
class HVSmartGuideLiner;

namespace platform {
class Object;
}

class HVOperatorDelegate {
public:
    virtual ~HVOperatorDelegate() = default;

    // Asked before every affordance is made; NO suppresses it.
    virtual bool operatorShouldProvideAffordanceOfClass(HVOperator& anOperator, const platform::ClassInfo* affordanceClass) = 0;
    // Asked by handle sets before they add a read-out.
    virtual bool operatorShouldProvideDecorationOfClass(HVOperator& anOperator, const platform::ClassInfo* decorationClass) = 0;
    // Whether an extension's action (a command name) may be offered.
    virtual bool operatorShouldProvideExtendedAction(HVOperator& anOperator, const QString& action) = 0;
    virtual void beginUndoGroupingForOperator(HVOperator& anOperator) = 0;
    virtual void endUndoGroupingForOperator(HVOperator& anOperator) = 0;
    virtual std::shared_ptr<HVSmartGuideLiner> smartGuideLinerForOperator(HVOperator& anOperator) = 0;
    virtual std::shared_ptr<HVSmartGridSnapper> smartGridSnapperForOperator(HVOperator& anOperator) = 0;
    // The current zoom, to size handles and hit margins in screen terms.
    virtual float scaleForOperator(HVOperator& anOperator) = 0;
    // Whether the operator is in the middle of a user gesture.
    virtual bool isOperatorRespondingToUserInput(HVOperator& anOperator) = 0;
    // The comic view, for the platform layer (which knows its class).
    virtual std::shared_ptr<platform::Object> dodudViewForOperator(HVOperator& anOperator) = 0;
};
