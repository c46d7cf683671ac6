#pragma once

// The resource library of the build, and small helpers for
// driving dialogs built from its templates.

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "shell/Dialog.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell::test {

// Loaded from the build's own folder by path: these tests are about the
// dialogs, not about how the program finds its library.
inline const CResourceLibrary& Library()
{
    static const std::unique_ptr<CResourceLibrary> library = [] {
        std::string error;
        auto loaded = CResourceLibrary::LoadFrom(std::string(VORLINDE_RES_DIR) + "/" + CResourceLibrary::FileName(), &error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }();
    if (!library)
        throw std::runtime_error("resource library missing");
    return *library;
}

// Shows a created dialog without running it modally, laid out and exposed.
inline void Show(const CDialog& dialog)
{
    dialog.Window()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.Window()));
}

// Clicks a button with the mouse: check boxes and radio buttons on their
// indicator (their widget may be much wider than what reacts to the mouse).
inline void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at = indicator ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// Clicks the button with that id of a dialog.
inline void Click(const CDialog& dialog, unsigned id)
{
    auto* button = dialog.Control<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    Click(button);
}

} // namespace vorlinde::shell::test
