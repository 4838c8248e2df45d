#pragma once

#include "remote/FileWait.h"

#include <QString>

#include <functional>

// Runs the file side of opening, making or saving a project in a thread of
// its own (FileWait): a file whose open or read never returns (a hung
// network mount) then holds only that thread, and is given up after the
// answer limit. Only one such operation runs at a time for the project.
class ProjectLoad
{
public:
    struct Answer
    {
        // The chosen file is the working copy itself: nothing was read.
        bool workingCopy = false;
        // Why the chosen file cannot be opened (translated); else empty.
        QString refusal;
        // The checked project, to be put onto the working copy.
        QByteArray content;
    };
    using Job = std::function<Answer()>;

    ProjectLoad() = default;
    ProjectLoad(const ProjectLoad&) = delete;
    ProjectLoad& operator=(const ProjectLoad&) = delete;

    // Runs job and serves events until it answered (answer filled in), was
    // given up or was abandoned.
    FileWait::End run(Job job, Answer& answer);
    bool isRunning() const { return running; }

private:
    bool running = false;
};
