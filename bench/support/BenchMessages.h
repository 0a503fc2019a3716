#pragma once

// Message boxes in the benchmarks of the screens: a box would wait for a user, so each is printed
// (a refusal shows in the output and is counted) and answered: Yes to a question, the default
// button to the rest.

#include <QString>
#include <cstdio>

#include "ui/MessageService.h"

namespace bench {

class PrintedMessages final : public ui::MessageService
{
public:
    PrintedMessages() { ui::MessageService::install(this); }
    ~PrintedMessages() override { ui::MessageService::install(nullptr); }
    PrintedMessages(const PrintedMessages &) = delete;
    PrintedMessages &operator=(const PrintedMessages &) = delete;

    int shown = 0;     // boxes other than questions

    ui::MessageButton show(ui::MessageType type, const QString &text, ui::MessageButtons, ui::MessageButton defaultButton,
                           QWidget *) override
    {
        if (type == ui::MessageType::Confirmation)
            return ui::MessageButton::Yes;
        ++shown;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return defaultButton;
    }
};

} // namespace bench
