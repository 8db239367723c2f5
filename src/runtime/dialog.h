#pragma once
// A small in-game dialog over everything: a title, a message and a row of buttons. It stands in
// for the platform's alert, drawn in the game's own style.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"

namespace rt {

class Stage;

class Dialog : public Group {
  public:
    // Buttons get the ids buttonIdPrefix + "1", + "2" ... in the order given.
    Dialog(Stage& stage, const std::string& title, const std::string& message,
           const std::vector<std::string>& buttons,
           const std::string& buttonIdPrefix = "dialogButton");
    ~Dialog() override;

    void show();
    void close();
    bool showing() const { return parent() != nullptr; }
    // The index of the button that was tapped; the dialog has closed itself before this runs.
    Signal<int> answered;

  private:
    Stage& stage_;
    Scope scope_;
};

}  // namespace rt
