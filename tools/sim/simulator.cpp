#include "sim/simulator.h"

#include <utility>

#include "sim/state_dump.h"
#include "sim/trace_text.h"

namespace plimbo::sim {

namespace {

bool IsLetterOrDigit(int key) {
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

}  // namespace

Simulator::Simulator(const Script& script, std::ostream& trace, std::string soundLibrary)
    : script_(script), trace_(trace), soundLibrary_(std::move(soundLibrary)) {
    random_.onDraw = [this](int n, int result) {
        Event("draw " + std::to_string(n) + " " + std::to_string(result));
    };
    audio_.onCue = [this](std::string_view operation, int sound) {
        Event("cue " + std::string(operation) + " " + std::to_string(sound));
    };
}

std::uint64_t Simulator::Now() const {
    return form_ ? form_->window.GetTimers().Now() : 0;
}

void Simulator::Event(std::string_view line) {
    trace_ << Now() << ' ' << line << '\n';
}

void Simulator::AfterStep() {
    if (!form_ || closed_) return;
    for (const std::string& text : form_->window.TakeMessages()) {
        Event("message " + EscapeText(text));
    }
    if (form_->window.Closed()) {
        closed_ = true;
        Event("closed");
        // The program has ended: stop the clock's work too, so that the rest of a long wait
        // does not step through ticks that would only be skipped.
        for (tk::Timer* timer : form_->window.GetTimers().All())
            timer->Disable();
    }
}

void Simulator::RunTick(tk::Timer& timer, const std::function<void()>& handler) {
    // Once the window has closed the program has ended: no tick runs any more.
    if (closed_) return;
    Event("tick " + timer.Name());
    if (handler) handler();
    AfterStep();
}

void Simulator::StartUp() {
    form_ = std::make_unique<TMainForm>(TFormServices{random_, audio_, files_, soundLibrary_});
    tk::Window& window = form_->window;
    window.SetScreenSize(script_.screenWidth, script_.screenHeight);
    for (tk::Timer* timer : window.GetTimers().All()) {
        timer->onTimer = [this, timer, handler = std::move(timer->onTimer)] {
            RunTick(*timer, handler);
        };
    }
    // Every resize, the maximise of the activation included, is told before its handler runs.
    window.onResize = [this, &window, handler = std::move(window.onResize)] {
        Event("resize " + std::to_string(window.Width()) + " " + std::to_string(window.Height()));
        if (handler) handler();
    };
    AfterStep();  // the high-score load may have had something to say
    if (closed_) return;

    window.Activate();
    window.TakeMaximiseRequest();  // there is no real window to maximise
    AfterStep();
}

void Simulator::Run() {
    for (const Command& command : script_.commands) {
        if (closed_) return;
        Execute(command);
    }
    if (!form_) StartUp();  // a script of nothing but seeds and draws still starts the game
}

void Simulator::Execute(const Command& command) {
    if (command.op == Op::Seed) {
        random_.Seed(command.numbers[0]);
        return;
    }
    if (command.op == Op::Draws) {
        for (const std::uint64_t value : command.numbers)
            random_.Append(value);
        return;
    }
    if (!form_) {
        StartUp();
        if (closed_) return;
    }
    TMainForm& form = *form_;
    tk::Window& window = form.window;
    switch (command.op) {
        case Op::Seed:
        case Op::Draws:
            break;
        case Op::Wait: {
            tk::Timers& timers = window.GetTimers();
            timers.RunUntil(timers.Now() + command.numbers[0]);
            break;
        }
        case Op::Key: {
            Event("key " + command.text);
            // The name box takes letters and digits as capitals, the caret at the end.
            const bool toName = window.Focus() == &form.Hightext;
            window.KeyDown(command.keyCode, /*wholeCharacter=*/false);
            if (toName && IsLetterOrDigit(command.keyCode)) {
                window.TypeText(std::string(1, static_cast<char>(command.keyCode)));
            }
            break;
        }
        case Op::Type:
            Event("type " + EscapeText(command.text));
            window.TypeText(command.text);
            break;
        case Op::Click:
            Event("click OK");
            if (form.HighPanel.Visible() && form.PanelOK.Visible()) form.Buttonok.Click();
            break;
        case Op::Resize: {
            const auto width = static_cast<int>(command.numbers[0]);
            const auto height = static_cast<int>(command.numbers[1]);
            window.Resize(width, height);
            break;
        }
        case Op::Dump:
            Event("dump");
            WriteStateBlock(form, trace_);
            break;
    }
    AfterStep();
}

int RunScript(std::string_view bytes, std::ostream& trace, std::ostream& errors) {
    const ParseResult parsed = ParseScript(bytes);
    if (parsed.error) {
        errors << "plimbo-sim: line " << parsed.error->line << ": " << parsed.error->what << '\n';
        return 2;
    }
    Simulator simulator(*parsed.script, trace);
    simulator.Run();
    return 0;
}

}  // namespace plimbo::sim
