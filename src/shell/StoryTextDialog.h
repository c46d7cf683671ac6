#pragma once

#include <QString>

#include "shell/Dialog.h"

namespace vorlinde::shell {

// The one-field text dialog (template 267) in which the package export lets
// the user edit the story text it packages.
class CdlgStoryText final : public CDialog {
    Q_OBJECT
public:
    explicit CdlgStoryText(const CResourceLibrary& library, QWidget* parent = nullptr);

    QString text;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

} // namespace vorlinde::shell
