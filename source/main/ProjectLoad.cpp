/*
 * Keeps isRunning true only while a single FileWait run of a job lasts.
 */
#include "main/ProjectLoad.h"

#include <QScopeGuard>

FileWait::End ProjectLoad::run(Job job, Answer& answer)
{
    running = true;
    const auto over = qScopeGuard([this] { running = false; });
    return FileWait::run<Answer>(std::move(job), answer);
}
