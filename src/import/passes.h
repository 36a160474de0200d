// The import's steps after the table creation, in the order yoq runs them.
// Each lives in a file of its own.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::import {

void normalise_export(Runtime& rt);      // data.txt to data2.txt in 100-byte chunks
void load_line_table(Runtime& rt);       // data2.txt into data.dbf, tag and value per line
void core_field_pass(Runtime& rt);       // one core.dbf row per record, single-line fields
void text_author_pass(Runtime& rt);      // joined text fields of core.dbf; au, af, em
void address_pass(Runtime& rt);          // cs.dbf and the author-address links in csau.dbf
void cited_reference_pass(Runtime& rt);  // cr.dbf, one row per cited reference
void keyword_split_pass(Runtime& rt);    // de.dbf, id.dbf and wc.dbf from the semicolon lists
void own_reference_string(Runtime& rt);  // cr of core.dbf: author, year, journal, volume, page
void export_abstracts(Runtime& rt);      // abstract.txt, one line per record with an abstract
void category_step(Runtime& rt);         // wc10.dbf, wc10.vec and batch.txt

}  // namespace tesmur::import
