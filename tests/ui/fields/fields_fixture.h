/*
 * Puts a shown window and a set of fakes under the field tests, so that dialogs, scans, date and
 * time picks, notices and value look-ups are answered without a user or a server. SetUp hands the
 * fakes to the global service holders, and TearDown takes them out while they still exist. A test
 * presets answers in a fake, puts a control into the window with show(), acts on it and then reads
 * the record or what the fakes noted.
 */
#pragma once

#include "core/document/form_header.h"
#include "core/form/field_date_time.h"
#include "core/form/field_platform.h"
#include "core/form/field_text.h"
#include "core/foundation/text_controller.h"
#include "core/lov/lov_picker_query.h"
#include "core/metadata/menu_form_field.h"
#include "core/shell/dialog_service.h"
#include "core/shell/shell_services.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "ui/fields/generic_form_field.h"
#include "ui/kit/kit_fixture.h"

#include <QCoro/QCoroSignal>

#include <deque>

// Picker answers in order (absent: dismissed); what each picker opened on.
class ScriptedPickers : public PickerService {
public:
    // An entry without a value and an empty queue both count as a dismissed picker.
    std::deque<std::optional<QDate>> dates;
    std::deque<std::optional<QTime>> times;
    std::vector<QDate> openedOnDate;
    std::vector<QTime> openedOnTime;
    QCoro::Task<std::optional<QDate>> pickDate(QObject *, QDate initial, QDate first, QDate last) override
    {
        openedOnDate.push_back(initial);
        // Checked inside the fake, so a date pick in whatever test also proves the range the
        // caller passes.
        EXPECT_EQ(first, QDate(1901, 1, 1));
        EXPECT_EQ(last, QDate(2101, 1, 1));
        std::optional<QDate> answer;
        if (!dates.empty()) {
            answer = dates.front();
            dates.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<std::optional<QTime>> pickTime(QObject *, QTime initial) override
    {
        openedOnTime.push_back(initial);
        std::optional<QTime> answer;
        if (!times.empty()) {
            answer = times.front();
            times.pop_front();
        }
        co_return answer;
    }
};

class FieldNotices : public ShellNotices {
public:
    QStringList snacks;
    void showSheet(QObject *, const SheetRequest &) override {}
    void showSnackBar(QObject *, const QString &text, const QColor &, std::optional<int>) override { snacks << text; }
};

// The field look-up, answering a preset list of rows.
class PresetFieldSearch : public LovFieldSearch {
public:
    LovValueMap answer;
    int searches = 0;
    QCoro::Task<CompletedSearchData> completeSearch(LovSearchRequest) override
    {
        ++searches;
        CompletedSearchData data;
        data.values = answer;
        co_return data;
    }
};

// A shown window with the fakes of the field controls installed.
class FieldWidgetTest : public KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        DialogServices::setDialogs(&dialogs);
        DialogServices::setScanner(&scanner);
        PickerServices::set(&pickers);
        ShellServices::setNotices(&notices);
        // The search that was installed before is kept, since TearDown puts it back instead of
        // clearing the holder.
        previousSearch = LovFieldSearches::set(&search);
    }
    void TearDown() override
    {
        LovFieldSearches::set(previousSearch);
        ShellServices::setNotices(nullptr);
        PickerServices::set(nullptr);
        DialogServices::setScanner(nullptr);
        DialogServices::setDialogs(nullptr);
        if (previousMobileCheck)
            Platform::setMobileCheck(previousMobileCheck);
        // A test may install a check that is a local of its own body. That object is gone by now,
        // so the pointer must not stay for the next test.
        ItemOrganisationChecks::set(nullptr);
        KitWindowTest::TearDown();
    }

    static std::shared_ptr<MenuFormField> field(const QString &name, std::optional<InputType> kind)
    {
        auto f = std::make_shared<MenuFormField>(name);
        f->inputType = kind;
        return f;
    }
    // changedData starts as an empty object, so what a test finds there was written by the code
    // under test.
    static std::shared_ptr<FormHeader> record(Value data = Value::object())
    {
        auto r = FormHeader::noParams();
        r->entityPath = QStringLiteral("orders");
        r->formData = std::make_shared<Value>(std::move(data));
        r->changedData = std::make_shared<Value>(Value::object());
        r->formViewMode = FormViewMode::create;
        return r;
    }
    // A field control shown in the window.
    GenericFormField *show(FieldArgs args)
    {
        // The window is the Qt parent, yet tests hold the result in a unique_ptr. Deleting a child
        // takes it off its parent, so it is not deleted twice as long as the test lets go first.
        auto *control = new GenericFormField(std::move(args), window.get());
        control->setGeometry(0, 0, window->width(), control->sizeHint().height() + 8);
        control->show();
        QApplication::processEvents();
        return control;
    }
    // The event goes straight to the input, so the real focus does not move and a test can go on
    // typing afterwards.
    static void leaveInput(QWidget *input)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(input, &out);
    }
    // Gives up silently after ms, so the caller must still assert the condition.
    static void waitFor(const std::function<bool()> &done, int ms = 2000)
    {
        for (int waited = 0; !done() && waited < ms; waited += 10)
            QTest::qWait(10);
    }

    ScriptedDialogs dialogs;
    PresetScanner scanner;
    ScriptedPickers pickers;
    FieldNotices notices;
    PresetFieldSearch search;
    LovFieldSearch *previousSearch = nullptr;
    Platform::MobileCheck previousMobileCheck = nullptr; // put back after a test that installed a check
};
