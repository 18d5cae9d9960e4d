#pragma once

class CInsertFX;
class IFXEditor;
class IFXHostListener;

// Who makes the effects' editors and hears the effect host: the editor layer fills it once at
// start-up, before any effect asks, so that the effects know no editor class. Without it (a
// headless render) effects have no editors and the host's changes reach nobody.
namespace FXEditorRegistry {

// Makes the editor of one effect; null when the effect is not of the kind it expects.
using Maker = IFXEditor* (*)(CInsertFX& effect);

// The maker for effects of a kind (their type name, getName); a second one replaces the first.
// Start-up only: makers are read without a lock.
void add(const char* kind, Maker maker);
// A new editor for the effect's kind, holding one reference; null when no maker is known.
IFXEditor* createEditor(CInsertFX& effect);

// Start-up only, as add.
void setHostListener(IFXHostListener* listener);
IFXHostListener* getHostListener();

}  // namespace FXEditorRegistry
