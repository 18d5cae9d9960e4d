# Units a unity build (-DQV_UNITY_BUILD=ON) compiles alone instead of in a batch with their
# neighbours.

# They include the X11 headers, whose macros (Bool, Status, None, ...) break the units after them.
set(QV_UNITY_X11_UNITS
  platform/gui/clipboard/X11Clipboard.cpp
  platform/gui/dnd/XdndTarget.cpp
  platform/gui/textfield/X11TextField.cpp
  platform/gui/window/HostTopLevel.cpp
  platform/gui/window/X11WindowSystem.cpp
)

# Their file-local names (constants, helpers, tables) repeat those of a neighbour in the batch.
set(QV_UNITY_LOCAL_NAME_UNITS
  CORE/PathUtils.cpp
  CORE/SettingsKeyTable.cpp
  Controls/Merra_CKnob.cpp
  Controls/Merra_EQPlot.cpp
  framework/CPropertyState.cpp
  framework/CResourceArchive.cpp
  framework/CResourceChunkFile.cpp
  framework/ParameterDisplayText.cpp
  framework/vst2/OstraVST.cpp
  lib/Merra_CBasicWindow.cpp
  lib/Merra_CDrawContext_GL.cpp
  lib/Merra_CValueDragger.cpp
  libFX/libFXMBDistortion.cpp
  libFX/libFXVinylSimulator.cpp
  platform/gui/popup/WindowPopup.cpp
  platform/gui/textfield/TextField.cpp
  platform/gui/textfield/TextFieldEditor.cpp
  platform/gui/textfield/TextFieldPainter.cpp
  platform/ipp/IppFFTComplex.cpp
  source/content/browser/CFolderView.cpp
  source/content/expansionbrowser/CExpansionBrowser_Menu.cpp
  source/content/expansionbrowser/CExpansionBrowser_XPView.cpp
  source/content/expansionbrowser/GUI_ListView.cpp
  source/editor/GUI_Mixer/CSingleMixerContainer.cpp
  source/editor/arp/CPatternArpDisplayDraw.cpp
  source/editor/drumseq/CDrumKitSequencerView.cpp
  source/editor/fx/CFXBusRouteControl.cpp
  source/editor/granular/CGranularSampleZoomView.cpp
  source/editor/modmatrix/CCustomLFOShapeEditor.cpp
  source/editor/modmatrix/CModEnvelopeContainer.cpp
  source/editor/osc/CGUIOscSampleStacker.cpp
  source/editor/osc/COscContainer.cpp
  source/editor/osc/COscDisplayContainer.cpp
  source/editor/osc/COscScopeDisplay.cpp
  source/editor/osc/CUnisonContainer.cpp
  source/editor/panels/CFilterContainer.cpp
  source/editor/presets/CTGBrowserInterface.cpp
  source/editor/resampler/CWavetableSampleZoomView.cpp
  source/editor/sample/CLoopDisplay.cpp
  source/editor/sample/COscSampleEditorContainer.cpp
  source/editor/spectral/CSpectralEditor.cpp
  source/editor/spectral/SpectralPresetFile.cpp
  source/editor/views/CVectorMidiKeys.cpp
  source/editor/widgets/CModulateValueGauge.cpp
  source/editor/widgets/CModulationController.cpp
  source/editor/widgets/IModDragNDropResponderMulti.cpp
  source/editor/wtenv/CWTEnvelopeShapeEditor.cpp
  source/engine/CModuleDispatcherNotes.cpp
  source/engine/CModuleDispatcherSamples.cpp
  source/engine/CModuleDispatcherVoices.cpp
  source/engine/arpeggiator/ArpParameterTable.cpp
  source/engine/arpeggiator/CPatternArpeggiator.cpp
  source/engine/arpeggiator/CPatternArpeggiatorState.cpp
  source/engine/chords/ChordTypeTable.cpp
  source/engine/drumkit/CDrumKitSequencerState.cpp
  source/engine/drumkit/DrumSequencerParameterTable.cpp
  source/engine/filters/CIIRPrototype.cpp
  source/engine/modules/CFilterModule.cpp
  source/engine/modules/CMasterMixer.cpp
  source/engine/oscillator/COscillatorParameters.cpp
  source/engine/oscillator/COscillatorRender.cpp
  source/engine/oscillator/COscillatorSampleStack.cpp
  source/engine/oscillator/COscillatorState.cpp
  source/engine/oscillator/COscillatorTableKernel.cpp
  source/engine/oscillator/COscillatorVoiceStart.cpp
  source/engine/shaper/ShaperKernels.cpp
  source/engine/shaper/ShaperParameterTable.cpp
  source/engine/trancegate/CTranceGateModule.cpp
  source/engine/trancegate/TranceGateParameterTable.cpp
  source/engine/wavetable/CGrainEngine.cpp
  source/engine/wavetable/CStackLayerPlayer.cpp
  source/engine/wavetable/CWaveTableProcessor.cpp
  source/engine/wavetable/GrainWindowTables.cpp
  source/files/CResamplerFile.cpp
  source/files/QrvlWavetableFile.cpp
  source/files/SampleZoneResampling.cpp
  source/fx/CFXManagerProcessing.cpp
  source/fx/EffectTable.cpp
  source/fx/effects/CFXBVerb.cpp
  source/fx/effects/CFXBitcrusher.cpp
  source/fx/effects/CFXChorus.cpp
  source/fx/effects/CFXClipper.cpp
  source/fx/effects/CFXCompressor.cpp
  source/fx/effects/CFXDelay.cpp
  source/fx/effects/CFXDistortion.cpp
  source/fx/effects/CFXFilter.cpp
  source/fx/effects/CFXFlanger.cpp
  source/fx/effects/CFXFuzzbox.cpp
  source/fx/effects/CFXGatedReverb.cpp
  source/fx/effects/CFXImpulse.cpp
  source/fx/effects/CFXLimiter.cpp
  source/fx/effects/CFXMBDistortion.cpp
  source/fx/effects/CFXMBLimiter.cpp
  source/fx/effects/CFXMasterEQ.cpp
  source/fx/effects/CFXMiniChain.cpp
  source/fx/effects/CFXModMaster.cpp
  source/fx/effects/CFXPhaser.cpp
  source/fx/effects/CFXReverb.cpp
  source/fx/effects/CFXStereoMatrix.cpp
  source/fx/effects/CFXVinylSimulator.cpp
  source/fx/effects/CFXWaveshaper.cpp
  source/fx/effects/CFXYV_Reverb.cpp
  source/fx/effects/CFXYV_Room.cpp
  source/fx/effects/CKDR_StereoExpander.cpp
  source/fx/effects/CKDR_StereoShifter.cpp
  source/fx/vintage/VFX_Phaser.cpp
  source/fx/vintage/VFX_RolandChorus.cpp
  source/fx/vintage/VFX_Rotary.cpp
  source/game/objects/Display.cpp
  source/game/objects/Hero.cpp
  source/game/objects/LazerControl.cpp
  source/game/objects/PowerUp.cpp
  source/game/objects/PowerUpControl.cpp
  source/game/objects/Tail.cpp
  source/game/objects/WindowInstruction.cpp
  source/game/screens/EntryCountryScreen.cpp
  source/game/screens/EntryNameScreen.cpp
  source/modmatrix/CModEnvelope.cpp
  source/modmatrix/LFOParameterTable.cpp
  source/online/views/CMGRMain.cpp
  source/skin/CSkinReader.cpp
)

# They reach the window system of platform/gui, which the sound library lacks (the VST2 entry
# through the wrapper that opens the editor window): in a batch, the programs linking that
# library would pull them in with any neighbour they use.
set(QV_UNITY_WINDOW_SYSTEM_UNITS
  framework/vst2/COstraVST2_Editor.cpp
  framework/vst2/OstraVSTEntry.cpp
  platform/os/OsWindow.cpp
)

# The lock's functions, which the thread tests' counting lock defines in place of these: in a
# batch, a neighbour's symbols would pull them in beside it.
set(QV_UNITY_REPLACED_UNITS
  CORE/Lock.cpp
)

# The eight-lane forms of the voice's block loops and the look at the processor that picks them.
# In batches they would move the units after them into other batches: those units' inlining
# changes, and some functions of the module's link order lose the names the order lists.
set(QV_UNITY_WIDE_LANE_UNITS
  source/engine/amp/AmpGainCurveWide.cpp
  source/engine/dsp/SteadySumWide.cpp
  source/engine/dsp/WideLanes.cpp
  source/engine/dsp/ZeroPairsWide.cpp
  source/engine/oscillator/SteadyGainsWide.cpp
)

# It defines, in assembly, the entry points of the libraries opened at their first call, which
# the units it would share a batch with declare.
set(QV_UNITY_FIRST_CALL_UNITS platform/os/OsLibrariesOnFirstCall.cpp)

set(QV_UNITY_SKIPPED_UNITS ${QV_UNITY_FIRST_CALL_UNITS} ${QV_UNITY_X11_UNITS} ${QV_UNITY_LOCAL_NAME_UNITS} ${QV_UNITY_WINDOW_SYSTEM_UNITS}
  ${QV_UNITY_REPLACED_UNITS} ${QV_UNITY_WIDE_LANE_UNITS})

# Libraries compiled unit by unit. The online services' web client starts OpenSSL at load and
# says so on stderr, and most of their units lead to it: in batches, a program that uses only a
# neighbour (the skin and factory tools) would print that too.
set(QV_UNITY_UNBATCHED_LIBRARIES qv_online)
