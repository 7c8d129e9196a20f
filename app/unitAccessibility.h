#pragma once

namespace kestrix {

// What screen readers are told of the window beyond what each widget tells by itself:
// - the list views are tables (a list when they have one column) whose cells carry their
//   text as text a reader can spell, with column headers only where the view shows them;
// - the page area of a page control is a plain container, not a "layered pane" spoken each
//   time the user comes back to a page.
// Later calls change nothing. Needs a QApplication.
void InstallAccessibility();

}  // namespace kestrix
