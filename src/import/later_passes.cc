/*
 * Each pass here takes the runtime and does nothing with it; only category_step acts, running the
 * runtime's clear-everything step.
 */
#include "import/later_passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

void normalise_export(Runtime&) {}
void load_line_table(Runtime&) {}
void core_field_pass(Runtime&) {}
void text_author_pass(Runtime&) {}
void address_pass(Runtime&) {}
void cited_reference_pass(Runtime&) {}
void keyword_split_pass(Runtime&) {}
void own_reference_string(Runtime&) {}
void export_abstracts(Runtime&) {}
void category_step(Runtime& rt) { rt.clear_all(); }

}  // namespace tesmur::import
