/*
 * Queues navigation requests and runs them in a batch once the clock reports that an event has
 * ended. A commit applies each request to the stack, puts the resulting top view on the stage,
 * then either activates it at once or starts a slide. Frame ticks move the slide, in which a
 * picture stands in for the view that left, and activation waits until it ends. Input stays
 * blocked meanwhile.
 */
#include "runtime/view_stack.h"

#include <cmath>

#include "runtime/clock.h"
#include "runtime/context.h"
#include "runtime/stage.h"

namespace rt {

ViewStack::ViewStack(Context& ctx, Clock& clock, Stage& stage)
    : ctx_(ctx), clock_(clock), stage_(stage) {
    clock_.afterEvent.add(scope_, this, &ViewStack::commit);
    clock_.frame.add(scope_, this, &ViewStack::onFrame);
}

ViewStack::~ViewStack() {
    // Drops the clock registrations first, so no commit or frame handler runs on a half-destroyed
    // stack.
    scope_.clear();
    // Destroy from the top down, as popping would.
    while (!views_.empty()) {
        views_.back()->removeFromParent();
        views_.pop_back();
    }
}

void ViewStack::registerView(const std::string& name, ViewFactory factory) {
    factories_[name] = std::move(factory);
}

void ViewStack::pushView(const std::string& name, std::any data, Transition t) {
    // The name is looked up when the request runs, so an unknown one is reported then, not to this
    // caller.
    queue_.push_back({Op::Push, name, std::move(data), t});
}

void ViewStack::popView(Transition t) {
    queue_.push_back({Op::Pop, {}, {}, t});
}

void ViewStack::popAll(Transition t) {
    queue_.push_back({Op::PopAll, {}, {}, t});
}

void ViewStack::backKey() {
    View* v = activeView();
    if (!v) return;
    BackKeyEvent e;
    v->backKeyPressed.emit(e);
    // The handler runs immediately, but the pop is only queued; the size tested excludes
    // navigation still waiting.
    if (!e.defaultPrevented && views_.size() > 1) popView();
}

std::vector<const View*> ViewStack::views() const {
    std::vector<const View*> out;
    for (auto& v : views_) out.push_back(v.get());
    return out;
}

// Takes the shown view off the screen (it stays on the stack unless the caller pops it), keeping
// a picture of it for the slide when it is the first view to leave in this commit.
void ViewStack::hideTop() {
    if (views_.empty()) return;
    View& top = *views_.back();
    // A covered view is already off the stage, so popping several does not deactivate it a second
    // time.
    if (!top.parent()) return;
    top.viewDeactivate.emit();
    // Taken after the deactivate handlers, so the picture includes their changes.
    if (!leavingPicture_ && snapshot && transition_ != Transition::None)
        leavingPicture_ = snapshot(top);
    top.removeFromParent();
}

void ViewStack::run(Op& op) {
    switch (op.kind) {
        case Op::Push: {
            auto f = factories_.find(op.name);
            if (f == factories_.end()) {
                tellOperator(ctx_, "no view named '" + op.name + "'");
                return;
            }
            // Comes after the name check, so a failed push leaves the current view on screen.
            hideTop();
            std::shared_ptr<View> view = f->second(ctx_);
            view->data = std::move(op.data);
            // On the stack before its lifecycle signals, so handlers already see it as the active
            // view.
            views_.push_back(view);
            view->preinitialize.emit();
            view->creationComplete.emit();
            stage_.viewLayer().addChild(view);
            view->addedToStage.emit();
            forward_ = true;
            break;
        }
        case Op::Pop:
            if (views_.empty()) return;
            hideTop();
            views_.pop_back();
            forward_ = false;
            break;
        case Op::PopAll:
            while (!views_.empty()) {
                hideTop();
                views_.pop_back();
            }
            forward_ = false;
            break;
    }
}

void ViewStack::commit() {
    // Handlers below can request navigation; a nested call returns here and leaves the request in
    // the queue for the running commit.
    if (committing_ || queue_.empty()) return;
    committing_ = true;
    // Ends a running slide first, so its view is activated before this batch can deactivate it.
    if (inTransition()) finishTransition();
    shownAtStart_ = views_.empty() ? std::weak_ptr<View>() : views_.back();
    const bool somethingWasShown = !views_.empty();
    leavingPicture_.reset();
    // The first request decides the transition for the whole batch.
    transition_ = queue_.front().transition;
    while (!queue_.empty()) {
        Op op = std::move(queue_.front());
        queue_.pop_front();
        run(op);
    }
    // Show the new top (a view uncovered by a pop comes back onto the screen).
    std::shared_ptr<View> top = views_.empty() ? nullptr : views_.back();
    if (top && !top->parent()) stage_.viewLayer().addChild(top);
    if (top && top != shownAtStart_.lock()) {
        const bool slide = transition_ != Transition::None && somethingWasShown;
        // By default the last executed request sets the direction: a push slides left, a pop
        // right.
        slideForward_ = transition_ == Transition::SlideLeft    ? true
                        : transition_ == Transition::SlideRight ? false
                                                                : forward_;
        if (slide) {
            leaving_ = leavingPicture_;
            if (leaving_) stage_.transitionLayer().addChild(leaving_);
            entering_ = top;
            transitionStart_ = clock_.now();
            transitionEnd_ = clock_.now() + Ticks(slideMs * kTicksPerMs);
            stage_.inputBlocked = true;
            // Places the entering view at its starting offset now, so it is not drawn in its final
            // position first.
            onFrame();
        } else {
            top->viewActivate.emit();
        }
    }
    leavingPicture_.reset();
    committing_ = false;
    // Handlers run above may have asked for more navigation.
    if (!queue_.empty()) commit();
}

void ViewStack::onFrame() {
    if (!inTransition()) return;
    // Also covers a slide of zero length, which would otherwise divide by zero below.
    if (clock_.now() >= transitionEnd_) {
        finishTransition();
        return;
    }
    const double p =
        double(clock_.now() - transitionStart_) / double(transitionEnd_ - transitionStart_);
    // Fast start, gentle stop: halfway through the time, 0.875 of the distance is covered.
    const double eased = 1 - std::pow(1 - p, 3);
    const double w = stage_.width();
    const double dir = slideForward_ ? -1 : 1;
    // The two stay one stage width apart. Going forward on a width of 800 with eased 0.875, the
    // picture is at -700 and the new view at 100.
    if (leaving_) leaving_->x = dir * eased * w;
    if (auto v = entering_.lock()) v->x = -dir * (1 - eased) * w;
}

void ViewStack::finishTransition() {
    if (leaving_) leaving_->removeFromParent();
    leaving_.reset();
    // Cleared before activation, so handlers find the transition over and input unblocked.
    transitionStart_ = transitionEnd_ = -1;
    stage_.inputBlocked = false;
    if (auto v = entering_.lock()) {
        v->x = 0;
        entering_.reset();
        if (!views_.empty() && views_.back() == v) v->viewActivate.emit();
    }
}

}  // namespace rt
