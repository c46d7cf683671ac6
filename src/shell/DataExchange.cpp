/*
 * Moves values between a dialog's controls and the caller's variables; the save flag picks the
 * direction, from the controls when set and to them otherwise. The same sequence of calls can thus
 * both fill and read a dialog. Each Text call that goes ahead notes its control, clears the last
 * failure and, for doubles, keeps the earlier value. MinMax works from these notes, so it has to
 * come directly after the Text call for the same value. Bad input ends in Fail, which records it
 * and, unless quiet, shows a message and puts the focus on the field.
 */
#include "shell/DataExchange.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "shell/Dialog.h"
#include "shell/ResourceLibrary.h"

namespace vorlinde::shell {

namespace {

constexpr int kDoubleDigits = 15;

// Blanks around a number are allowed, nothing else.
bool ParseInt(const QString& text, int& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(bytes.constData(), &end, 10);
    // Parsing must reach the end of the text, so "12a" is refused. Where long has 64 bits,
    // 3000000000 parses without ERANGE and only the comparison with INT_MAX catches it; where it
    // has 32, errno does. The value is written only on success.
    if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

bool ParseDouble(const QString& text, double& value)
{
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

QString FormatDouble(double value)
{
    return QString::number(value, 'g', kDoubleDigits);
}

QString FormatRounded(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point, so 100 with no decimals stays "100". With two
    // decimals, 2.5 goes from "2.50" to "2.5" and 3 from "3.00" to "3".
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // A small negative value such as -0.001 with two decimals ends up as "-0" after the trimming.
    return text == "-0" ? QStringLiteral("0") : text;
}

} // namespace

CDataExchange::CDataExchange(CDialog& dialog, bool save, bool quiet) : dialog(dialog), save(save), quiet(quiet) {}

void CDataExchange::Fail(unsigned id, const QString& message)
{
    // The next Text call clears lastFailed, while failed stays set, so one bad field marks the
    // whole exchange.
    failed = true;
    lastFailed = true;
    if (quiet)
        return;
    QString caption = dialog.Library().String(res::kStrAppTitle);
    if (caption.isEmpty())
        caption = QStringLiteral("Vorlinde");
    platform::ShowMessage(message.toStdString(), caption.toStdString(), platform::kMbOk | platform::kMbIconWarning);
    if (QWidget* control = dialog.Control(id)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

void CDataExchange::Check(unsigned id, int& value)
{
    if (!Active())
        return;
    auto* box = dialog.Control<QCheckBox>(id);
    if (!box)
        return;
    if (save) {
        value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
        return;
    }
    // An out-of-range value is corrected in the caller's variable too, not just on screen.
    if (value < 0 || value > 2)
        value = 0;
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CDataExchange::ListIndex(unsigned id, int& value)
{
    if (!Active())
        return;
    auto* list = dialog.Control<QComboBox>(id);
    if (!list)
        return;
    // With nothing selected the index is -1, and any index outside the list clears the selection
    // on the way back.
    if (save)
        value = list->currentIndex();
    else
        list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}

void CDataExchange::Slider(unsigned id, int& value)
{
    if (!Active())
        return;
    auto* slider = dialog.Control<QAbstractSlider>(id);
    if (!slider)
        return;
    if (save)
        value = slider->value();
    else
        slider->setValue(value);
}

bool CDataExchange::ReadText(unsigned id, QString& text) const
{
    // A missing control makes each cast give null, so it ends in false like an unsupported type,
    // with text left as it was.
    QWidget* control = dialog.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        text = box->toPlainText();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else
        return false;
    return true;
}

void CDataExchange::WriteText(unsigned id, const QString& text) const
{
    QWidget* control = dialog.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        box->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

void CDataExchange::Text(unsigned id, QString& value)
{
    if (!Active())
        return;
    lastText = id;
    lastFailed = false;
    if (save)
        ReadText(id, value);
    else
        WriteText(id, value);
}

void CDataExchange::Text(unsigned id, int& value)
{
    if (!Active())
        return;
    lastText = id;
    lastFailed = false;
    if (!save) {
        WriteText(id, QString::number(value));
        return;
    }
    QString text;
    if (!ReadText(id, text))
        return;
    if (!ParseInt(text, value))
        Fail(id, QString::fromLatin1(kEnterInteger));
}

void CDataExchange::Text(unsigned id, double& value)
{
    if (!Active())
        return;
    lastText = id;
    lastFailed = false;
    // Taken before parsing overwrites the value, so that MinMax can put it back.
    previousDouble = value;
    if (!save) {
        WriteText(id, FormatDouble(value));
        return;
    }
    QString text;
    if (!ReadText(id, text))
        return;
    if (!ParseDouble(text, value))
        Fail(id, QString::fromLatin1(kEnterNumber));
}

void CDataExchange::Text(unsigned id, double& value, int decimals)
{
    if (!Active())
        return;
    if (!save) {
        lastText = id;
        lastFailed = false;
        previousDouble = value;
        WriteText(id, FormatRounded(value, decimals));
        return;
    }
    QString text;
    // Compares the field with what the current value would show. With two decimals 0.123456 shows
    // as "0.12"; if that is still there, the variable keeps 0.123456 instead of dropping to 0.12.
    // Any other text is parsed in full by the overload below.
    if (ReadText(id, text) && text.trimmed() == FormatRounded(value, decimals)) {
        // Unchanged by the user: the rounding is only for the eye.
        lastText = id;
        lastFailed = false;
        previousDouble = value;
        return;
    }
    Text(id, value);
}

void CDataExchange::Radio(std::initializer_list<unsigned> group, int& value)
{
    if (!Active())
        return;
    int index = 0;
    if (save) {
        // The value is the position within the group, not a control id, and stays -1 when no
        // button is checked.
        value = -1;
        for (unsigned id : group) {
            auto* button = dialog.Control<QAbstractButton>(id);
            if (button && button->isChecked()) {
                value = index;
                break;
            }
            // A missing button still uses up its position, so the numbers of the later ones do not
            // shift.
            ++index;
        }
        return;
    }
    for (unsigned id : group) {
        if (auto* button = dialog.Control<QAbstractButton>(id)) {
            // Unchecking inside an exclusive group needs the exclusivity off for a moment.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            // A value that matches no position, such as -1, leaves the whole group unchecked.
            button->setChecked(index == value);
            button->setAutoExclusive(exclusive);
        }
        ++index;
    }
}

void CDataExchange::MinMax(double& value, double min, double max)
{
    // A field that failed to parse has had its message already and holds no new value to test.
    if (!save || !Active() || lastFailed)
        return;
    if (value >= min && value <= max)
        return;
    // A quiet exchange drops the out-of-range number without recording a failure: with limits 0 to
    // 10, an entry of 50 over an earlier 4 gives 4 again.
    if (quiet) {
        value = previousDouble;
        return;
    }
    Fail(lastText, QString::fromLatin1(kEnterNumberBetween).arg(FormatDouble(min), FormatDouble(max)));
}

} // namespace vorlinde::shell
