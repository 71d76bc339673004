#pragma once

// Interface files of the tests, registered like the kit's: a question sheet with two
// buttons tagged 1 and 2 for the modal sheet, and a form of counted objects for the
// controller base.

#include <ZVAppKit/Controllers/ZVModalSheet.h>
#include <ZVAppKit/Controllers/ZVNibController.h>

#include <Platform/UI/Controls/Button.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace tftest {

inline const QString kQuestionSheet = QStringLiteral("TestQuestionSheet");
inline const QString kCountedForm = QStringLiteral("TestCountedForm");

// The question sheet's owner also names its buttons (outlets of a subclass).
class QuestionSheet : public ZVModalSheet {
public:
    explicit QuestionSheet(const QString& nibName) : ZVModalSheet(nibName, DeferLoading{}) { loadNib(); }
    QPointer<platform::Button> _first;
    QPointer<platform::Button> _second;
};

// The counted form: what is freed and what is told to prepare, in order.
struct FormLog {
    std::vector<std::string> prepared;
    int freed = 0;
};
FormLog& formLog();

class CountedFormOwner : public ZVNibController {
public:
    CountedFormOwner() { loadNib(); }
    QString nibName() const override { return kCountedForm; }
    QPointer<QWidget> _topView;
    QPointer<QWidget> _greatGrandchild;
};

void registerTestForms();

}  // namespace tftest
