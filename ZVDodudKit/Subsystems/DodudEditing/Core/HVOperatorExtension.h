#pragma once

// Extra commands an operator's platform may attach to the operator, offered as a menu.
// The operator asks for its extension when its platform interface is set (the
// interface's extensionForOperator); every interface of this program answers none, so
// the classes stand ready for an interface that offers them. The base offers nothing.
//
// It refers to its operator weakly (key "operator"). Two-step creation: make_shared,
// then initWithOperator.

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorMenuInterface.h>

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>

#include <memory>

class HVOperator;

class HVOperatorExtension : public platform::Object, public HVOperatorMenuInterface {
public:
    HVOperatorExtension() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    virtual void initWithOperator(const std::shared_ptr<HVOperator>& anOperator);
    // The key-value coding key is "operator" (a C++ keyword, hence the underscore).
    std::shared_ptr<HVOperator> operator_() const { return _operator.lock(); }
    void setOperator(const std::shared_ptr<HVOperator>& anOperator);

    // None, nothing and NO.
    QList<QAction*> menuItems() override { return {}; }
    void showMenu() override {}
    bool canPerformAction(const QString& action, QObject* sender) override;

private:
    std::weak_ptr<HVOperator> _operator;
};
