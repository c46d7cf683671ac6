#pragma once

// A message-box provider for tests: installed while it lives, it records every
// message and answers from a script.

#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace vorlinde::test {

class ScriptedMessageBox final : public platform::IMessageBoxProvider {
public:
    struct Call {
        std::string text;
        std::string caption;
        unsigned style = 0;
    };

    ScriptedMessageBox() : previous_(platform::SetMessageBoxProvider(this)) {}
    ~ScriptedMessageBox() override { platform::SetMessageBoxProvider(previous_); }
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    // Queues the answer to a later message; once the queue is empty every
    // message gets `defaultAnswer`.
    void Answer(int answer) { answers_.push_back(answer); }

    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        calls.push_back({text, caption, style});
        if (answers_.empty())
            return defaultAnswer;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::vector<Call> calls;
    int defaultAnswer = platform::kIdOk;

private:
    platform::IMessageBoxProvider* previous_;
    std::deque<int> answers_;
};

} // namespace vorlinde::test
