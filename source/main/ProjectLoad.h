#pragma once

#include <QString>

#include <functional>
#include <memory>

// Runs the file side of opening a project in a thread of its own: a file
// whose open or read never returns (a hung network mount) then holds only
// that thread. The window's thread waits in an event loop of its own, so it
// goes on serving the window, the boards' reports and a shutdown; a
// shutdown abandons the wait and leaves the thread where it is, as the end
// of the process ends it.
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

    // Runs job in a thread of its own and serves events until it is done
    // (true, answer filled in) or abandon() came first (false).
    bool run(Job job, Answer& answer);
    // Ends the wait of run(); called in the waiting thread, from an event
    // the wait serves.
    void abandon();
    bool isRunning() const { return waiting != nullptr; }
    // Ends the wait of every run() under way: a shutdown must not wait for
    // a file, nor for the questions and commands the waits are nested in.
    static void abandonAll();
    // Threads of abandoned loads still waiting for their file, in the whole
    // process: the process cannot wait for them at its end.
    static int threadsLeft();

private:
    struct Shared;
    std::shared_ptr<Shared> waiting;
};
