#pragma once
// The stack of views. Navigation is committed after the event that asked for it has finished, so a
// view may pop itself from its own handler; pushes and pops run in the order they were asked.

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/view.h"

namespace rt {

class Clock;
class Stage;

enum class Transition { Default, SlideLeft, SlideRight, None };

using ViewFactory = std::function<std::unique_ptr<View>(Context&)>;

class ViewStack {
  public:
    ViewStack(Context& ctx, Clock& clock, Stage& stage);
    ~ViewStack();

    // Views are pushed by name, since screens of different layers open each other.
    void registerView(const std::string& name, ViewFactory factory);
    bool knows(const std::string& name) const { return factories_.count(name) > 0; }

    void pushView(const std::string& name, std::any data = {}, Transition t = Transition::Default);
    void popView(Transition t = Transition::Default);
    void popAll(Transition t = Transition::Default);

    // The back key: to the active view, then the default action (pop, unless only one is left).
    void backKey();

    // Runs the queued navigation (the clock calls this after every event).
    void commit();

    View* activeView() const { return views_.empty() ? nullptr : views_.back().get(); }
    size_t length() const { return views_.size(); }
    std::vector<const View*> views() const;
    bool inTransition() const { return transitionEnd_ >= 0; }

    // Makes a picture of a view for the slide (set by the app: it needs the renderer).
    std::function<DisplayPtr(const View&)> snapshot;
    // Duration of a slide, ms.
    double slideMs = 300;

  private:
    struct Op {
        enum Kind { Push, Pop, PopAll } kind;
        std::string name;
        std::any data;
        Transition transition;
    };
    void run(Op& op);
    void hideTop();
    void onFrame();
    void finishTransition();

    Context& ctx_;
    Clock& clock_;
    Stage& stage_;
    std::map<std::string, ViewFactory> factories_;
    std::vector<std::shared_ptr<View>> views_;
    std::deque<Op> queue_;
    bool committing_ = false;
    Scope scope_;
    // Within one commit: the picture of the view that was shown when it began, and the direction.
    DisplayPtr leavingPicture_;
    std::weak_ptr<View> shownAtStart_;
    bool forward_ = true;
    Transition transition_ = Transition::Default;
    // The slide in progress.
    DisplayPtr leaving_;
    std::weak_ptr<View> entering_;
    bool slideForward_ = true;
    long long transitionStart_ = -1, transitionEnd_ = -1;
};

}  // namespace rt
