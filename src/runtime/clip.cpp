/*
 * Loads picture clips described by a clip.ini and shows them as a sequence of frames with
 * separately movable parts on top. The parsed description is cached and shared read-only, while
 * each Clip has its own part objects and playback state. No step is taken per frame: the frame to
 * show is worked out from a clock whenever it is asked for. Frame numbers count from 1.
 */
#include <cairo.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/assets.h"
#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/picture.h"
#include "runtime/renderer.h"
#include "runtime/warn_once.h"

namespace rt {

struct Clip::Data {
    double originX = 0, originY = 0;
    double fps = 24;
    bool loop = true;
    std::vector<std::shared_ptr<const Picture>> frames;  // a null entry: a frame that failed
    struct PartDef {
        std::string name;
        std::shared_ptr<const Picture> picture;
        double x, y, pivotX, pivotY;
    };
    std::vector<PartDef> parts;
    // Taken from the first frame that loaded, and used as the bounds whichever frame is showing.
    double width = 0, height = 0;

    // Parsed once per clip directory, so that making a clip per piece costs no file reading.
    static std::shared_ptr<const Data> get(const std::string& name);
    static std::shared_ptr<const Data> parse(const std::string& name);
};

namespace {

// A sub-clip: its own origin is its pivot, so that rotating it turns it about the pivot.
class ClipPart : public DisplayObject {
  public:
    ClipPart(std::shared_ptr<const Picture> picture, double pivotX, double pivotY)
        : picture_(std::move(picture)), pivotX_(pivotX), pivotY_(pivotY) {}

    // The picture starts at minus the pivot: 20 x 30 with pivot (5, 8) gives {-5, -8, 20, 30}, the
    // same shift that render applies.
    Rect contentBounds() const override {
        if (!picture_) return {};
        return {-pivotX_, -pivotY_, picture_->width(), picture_->height()};
    }
    void render(RenderContext& ctx) const override {
        if (!picture_) return;
        cairo_t* cr = ctx.cairo();
        cairo_save(cr);
        cairo_translate(cr, -pivotX_, -pivotY_);
        picture_->draw(cr);
        cairo_restore(cr);
    }

  private:
    std::shared_ptr<const Picture> picture_;
    double pivotX_, pivotY_;
};

}  // namespace

// Reads one entry per line, with # starting a comment. A bad line is reported and skipped, so the
// rest of the clip still loads; a file that cannot be opened gives a Data with its defaults and no
// frames.
std::shared_ptr<const Clip::Data> Clip::Data::parse(const std::string& name) {
    auto data = std::make_shared<Data>();
    const std::string dir = clipDir(name);
    std::ifstream in(dir + "clip.ini");
    if (!in) {
        warnOnce("clip:" + name, "cannot open " + dir + "clip.ini; clip " + name + " is empty");
        return data;
    }
    auto complain = [&](int lineNo, const std::string& what) {
        warnOnce("clip:" + name + ":" + std::to_string(lineNo),
                 dir + "clip.ini line " + std::to_string(lineNo) + ": " + what);
    };
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string key;
        if (!(words >> key)) continue;
        if (key == "origin") {
            if (!(words >> data->originX >> data->originY)) complain(lineNo, "origin needs X Y");
        } else if (key == "fps") {
            double fps = 0;
            if (words >> fps && fps > 0)
                data->fps = fps;
            else
                complain(lineNo, "fps needs a positive number");
        } else if (key == "loop") {
            std::string v;
            words >> v;
            if (v == "yes" || v == "no")
                data->loop = v == "yes";
            else
                complain(lineNo, "loop is yes or no");
        } else if (key == "frame") {
            std::string file;
            // The result is kept even when null, so that a picture that failed does not shift the
            // numbers of the frames after it.
            if (words >> file)
                data->frames.push_back(Picture::fromFile(dir + file));
            else
                complain(lineNo, "frame needs a file");
        } else if (key == "part") {
            PartDef p;
            std::string file;
            // All six fields must be read, or the part is left out altogether.
            if (words >> p.name >> file >> p.x >> p.y >> p.pivotX >> p.pivotY) {
                p.picture = Picture::fromFile(dir + file);
                data->parts.push_back(std::move(p));
            } else {
                complain(lineNo, "part needs NAME FILE X Y PX PY");
            }
        } else {
            complain(lineNo, "unknown entry " + key);
        }
    }
    if (data->frames.empty()) complain(0, "no frame; clip " + name + " shows nothing");
    for (auto& f : data->frames)
        if (f) {
            data->width = f->width();
            data->height = f->height();
            break;
        }
    return data;
}

std::shared_ptr<const Clip::Data> Clip::Data::get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const Clip::Data>> cache;
    const std::string dir = clipDir(name);
    auto it = cache.find(dir);
    // An empty result is cached too, so a clip whose file is missing is not looked for again. The
    // key is the directory, so names that lead to the same one share their data.
    if (it == cache.end()) it = cache.emplace(dir, parse(name)).first;
    return it->second;
}

Clip::Clip(std::string name) : name_(std::move(name)), data_(Data::get(name_)) {
    for (auto& def : data_->parts) {
        auto part = std::make_shared<ClipPart>(def.picture, def.pivotX, def.pivotY);
        // Positions in the file are measured like the origin: a part at (120, 80) with origin
        // (100, 50) gets its pivot at (20, 30) in the clip.
        part->x = def.x - data_->originX;
        part->y = def.y - data_->originY;
        part->id = def.name;
        addChild(part);
        parts_.emplace_back(def.name, part);
    }
}

// Never 0, so that the remainder in currentFrame and the clamp in gotoAndStop have a valid range
// even for an empty clip.
int Clip::totalFrames() const {
    return std::max<int>(1, int(data_->frames.size()));
}

int Clip::currentFrame() const {
    if (!playingClock_) return stoppedFrame_;
    // At 24 fps, 60000 ticks are 24 frames on. From frame 1 of 10, a looping clip shows 24 % 10 +
    // 1 = 5, and one that does not loop stays on 10.
    const Ticks elapsed = playingClock_->now() - startTick_;
    const long long advanced =
        elapsed <= 0 ? 0
                     : (long long)std::floor(double(elapsed) * data_->fps / (kTicksPerMs * 1000.0));
    const long long total = totalFrames();
    const long long frame = startFrame_ - 1 + advanced;
    if (data_->loop) return int(frame % total) + 1;
    return int(std::min(frame, total - 1)) + 1;
}

void Clip::play(const Clock& clock) {
    // Playing again on the same clock must not restart the count. On another clock, or after a
    // stop, the clip goes on from the frame it shows, which has to be read before the start values
    // are overwritten. The clock is held by pointer and must live for as long as the clip plays on
    // it.
    if (playingClock_ == &clock) return;
    startFrame_ = currentFrame();
    startTick_ = clock.now();
    playingClock_ = &clock;
}

void Clip::stop() {
    // Read while the clock is still set; afterwards currentFrame would only return the old
    // stoppedFrame_.
    stoppedFrame_ = currentFrame();
    playingClock_ = nullptr;
}

void Clip::gotoAndStop(int frame) {
    stoppedFrame_ = std::clamp(frame, 1, totalFrames());
    playingClock_ = nullptr;
}

// The first part of that name wins, and null means there is none. The clip keeps ownership.
DisplayObject* Clip::part(const std::string& name) const {
    for (auto& [n, p] : parts_)
        if (n == name) return p.get();
    return nullptr;
}

Rect Clip::ownBounds() const {
    return {-data_->originX, -data_->originY, data_->width, data_->height};
}

void Clip::renderOwn(RenderContext& ctx) const {
    // totalFrames says 1 even for an empty clip, so without this test the index below would be out
    // of range.
    if (data_->frames.empty()) return;
    const auto& frame = data_->frames[size_t(currentFrame() - 1)];
    if (!frame) return;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_translate(cr, -data_->originX, -data_->originY);
    frame->draw(cr);
    cairo_restore(cr);
}

}  // namespace rt
