#pragma once

class QObject;

// Editors open on the window whose input the operator has not confirmed
// yet: a channel strip's value popup, a page's field he is typing into.
// Like an open dialog they belong to the project they were opened on: a
// remote load or new project waits until none is open, or what he confirms
// there (or the keys he goes on typing once it is gone) would land in the
// project loaded meanwhile.
class OpenEditors
{
public:
    // An editor counts once however often it is opened; one deleted while
    // open no longer counts.
    static void opened(QObject* editor);
    static void closed(QObject* editor);
    static int count();
};
