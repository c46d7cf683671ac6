#pragma once

#include <QString>

#include <initializer_list>
#include <string>

namespace vorlinde::shell {

class CDialog;

// One pass of a dialog's data exchange, in one direction. On reading, the
// first value that is refused ends the pass: a message names the problem,
// the control gets the focus, and the remaining exchanges do nothing. A quiet
// pass shows no message, moves no focus, and goes on with the next value.
class CDataExchange {
public:
    // The desktop's standard validation messages.
    static constexpr const char* kEnterInteger = "Please enter an integer.";
    static constexpr const char* kEnterNumber = "Please enter a number.";
    // Format with the two bounds, "%1" and "%2".
    static constexpr const char* kEnterNumberBetween = "Please enter a number between %1 and %2.";

    CDataExchange(CDialog& dialog, bool save, bool quiet = false);

    bool Failed() const { return failed; }

    // Check box state 0, 1 or 2; on writing, a value outside 0..2 becomes 0.
    void Check(unsigned id, int& value);
    // Selected entry of a drop-down list, -1 for none.
    void ListIndex(unsigned id, int& value);
    void Slider(unsigned id, int& value);
    // Text of an edit field or a label.
    void Text(unsigned id, QString& value);
    void Text(unsigned id, int& value);
    // Shown with up to 15 significant digits.
    void Text(unsigned id, double& value);
    // Shown rounded to `decimals` places (trailing zeros dropped); a text read
    // back as it was written keeps the exact value.
    void Text(unsigned id, double& value, int decimals);
    // Index of the checked button of the group, -1 for none.
    void Radio(std::initializer_list<unsigned> group, int& value);
    // On reading: refuses value outside min..max, naming the last text control.
    // A quiet pass puts the value read before back instead.
    void MinMax(double& value, double min, double max);

private:
    // Whether an exchange should run at all.
    bool Active() const { return !failed || quiet; }
    void Fail(unsigned id, const QString& message);
    bool ReadText(unsigned id, QString& text) const;
    void WriteText(unsigned id, const QString& text) const;

    CDialog& dialog;
    bool save;
    bool quiet;
    bool failed = false;
    bool lastFailed = false;
    unsigned lastText = 0;
    double previousDouble = 0;
};

} // namespace vorlinde::shell
