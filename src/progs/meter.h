#pragma once
// Progress of a long run: the work done against the work in all, told to an
// optional listener (a terminal line, a form's bar) about a hundred times a run.
#include <QtGlobal>

#include <algorithm>
#include <functional>

namespace zrm::progs {

// Work done, work in all. Called on the run's own thread; it must not touch the
// tables the run works on.
using Progress = std::function<void(qint64 done, qint64 total)>;

class Meter {
public:
    explicit Meter(Progress p) : p_(std::move(p)) {}
    void start(qint64 total)
    {
        total_ = std::max<qint64>(total, 1);
        step_ = std::max<qint64>(total_ / 100, 1);
        done_ = 0;
        tell();
    }
    void add(qint64 n = 1)
    {
        done_ = std::min(done_ + n, total_);
        if (done_ >= next_)
            tell();
    }
    void finish()
    {
        done_ = total_;
        tell();
    }

private:
    void tell()
    {
        next_ = done_ + step_;
        if (p_)
            p_(done_, total_);
    }
    Progress p_;
    qint64 total_ = 1, done_ = 0, step_ = 1, next_ = 0;
};

} // namespace zrm::progs
