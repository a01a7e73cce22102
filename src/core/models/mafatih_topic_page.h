#pragma once

#include "models/mafatih_content.h"
#include "models/mafatih_topic.h"

#include <QList>
#include <optional>

// Everything the topic reader shows, read in one go: the topic (none when
// it does not exist), its rows in order and its readable neighbours in the
// section.
struct MafatihTopicPage
{
    std::optional<MafatihTopic> topic;
    QList<MafatihContent> rows;
    std::optional<MafatihTopic> next;
    std::optional<MafatihTopic> previous;
    // False for the first rows of a topic read in steps: more follow.
    bool complete = true;
};
