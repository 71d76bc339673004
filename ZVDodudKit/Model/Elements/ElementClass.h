#pragma once

// The class operations of the element classes, by class. Style types name element
// classes ("Balloon", "Panel"): a stylesheet asks the class a type names which fragments
// its styles need and how its default style differs, and an element asks its own class
// for its style type. The runtime's class table knows only names and properties, so the
// model keeps these operations beside it; the kit's initialiser registers every element
// class with registerElementClass.
//
// Each element class has the static members
//     static QString classStyleType();                  // empty: the class's own name
//     static QStringList requiredStyleFragments();
//     static void adjustDefaultValuesInStyle(StyleDef&);
//     static QStringList otherUndoableProperties();     // the keys undo tracking observes
// inherited from Element unless the class answers differently.

#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/ClassRegistry.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Element;
class StyleDef;

namespace ZVDodudModel {

struct ElementClass {
    const platform::ClassInfo* info = nullptr;
    QString (*classStyleType)() = nullptr;
    QStringList (*requiredStyleFragments)() = nullptr;
    void (*adjustDefaultValuesInStyle)(StyleDef&) = nullptr;
    QStringList (*otherUndoableProperties)() = nullptr;

    // The style type of the class itself.
    QString styleType() const;
};

void registerElementClass(const ElementClass& cls);

// Registers T with the class registry and its class operations here.
template <class T>
void registerElementClass()
{
    platform::registerClass<T>();
    registerElementClass(ElementClass{&T::staticClassInfo(), &T::classStyleType, &T::requiredStyleFragments,
                                      &T::adjustDefaultValuesInStyle, &T::otherUndoableProperties});
}

// The style type of class T itself.
template <class T>
QString styleTypeOfClass()
{
    const QString own = T::classStyleType();
    return own.isEmpty() ? T::staticClassInfo().name() : own;
}

// The registered element class of that name; null when there is none.
const ElementClass* elementClassNamed(const QString& name);
// The nearest registered class among the class and its superclasses; null when none is.
const ElementClass* elementClassOf(const platform::ClassInfo& cls);

// Whether the object is of the class of that name or derived from it; no when no class
// of that name is registered. Lets the model ask after classes built above it.
bool isKindOfClassNamed(const platform::Object& object, const QString& name);
// The element's sub-elements of the class of that name (or derived from it), in order.
std::vector<std::shared_ptr<Element>> subelementsOfClassNamed(const Element& element, const QString& name);

// The fragments that the class a style type names requires: the registered class's
// answer, else what the style vocabulary lists for that class name.
QStringList requiredStyleFragmentsOfType(const QString& styleType);

}  // namespace ZVDodudModel
