#pragma once

#include "core/db/db_fixture.h"
#include "core/metadata/record_classes.h"
#include "core/shell/global_states.h"

// A fresh database whose menu tables start empty (the initial database ships the app's own menus),
// so that every stored row a test reads is one the generation wrote. The process-wide state starts
// afresh before each test and is left afresh after it.
class GenerationDbFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        registerRecordClasses();
        database().exec("DELETE FROM menu_form_field; DELETE FROM menu_path");
        GlobalStates::reset();
    }
    void TearDown() override
    {
        GlobalStates::reset();
        DbFixture::TearDown();
    }
};
