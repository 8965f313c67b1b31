#pragma once

// The list of jobs and remote tasks over accessibility: a list, named as the list widget is, whose children are
// the rows on screen in the order they stand; each card is a list item named by its title, and the history
// header a group within the list.
namespace CardListAccessible {

// Registers the factory once per process.
void install();

}  // namespace CardListAccessible
