#pragma once
// The map view and the editor created as the program entry creates them, in
// a temporary program folder, with what the program writes to standard error
// kept in errors.

#include "windows/editor/mapeditor.h"
#include "platform/guarded.h"
#include "platform/text1251.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class WindowsInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        SetStandardErrorSink([this](const QString& message) { errors.push_back(message); });
    }
    void TearDown() override {
        StopProgramWindows();
        SetStandardErrorSink({});
    }
    static void Start() { StartProgramWindows(); }
    static void Stop() { StopProgramWindows(); }
    // The map names the editor's selector offers.
    static QStringList SelectorItems() {
        QStringList items;
        for (int i = 0; i < ProgramEditor()->Controls().MapSelector->count(); ++i) items << ProgramEditor()->Controls().MapSelector->itemText(i);
        return items;
    }

    TempProgramFolder folder;
    std::string catalogue = folder.File(Text1251("Список карт.txt"));
    std::vector<QString> errors;
};
