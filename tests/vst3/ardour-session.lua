-- Run by ardour7-lua: a session with a generator (mda TestTone, pink noise, the same on both
-- channels) and the VST3 plug-in PLUGIN_ID on one track, Mix set, saved, and two seconds
-- exported at the session rate. On the way it prints the plug-in as Ardour's plug-in list shows
-- it and the parameters Ardour offers.
local dir = os.getenv("SESSION_DIR")
local id = os.getenv("PLUGIN_ID")
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(dir, "q", 48000)
assert(s, "no session")
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.type == ARDOUR.PluginType.VST3 and info.unique_id == id then
    print(string.format("listed: %s | %s | %s | %d in, %d out", info.name, info.creator,
      info.category, info.n_inputs:n_audio(), info.n_outputs:n_audio()))
  end
end
local tracks = s:new_audio_track(2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local t = tracks:front()
local tone = ARDOUR.LuaAPI.new_plugin(s, "http://drobilla.net/plugins/mda/TestTone", ARDOUR.PluginType.LV2, "")
assert(not tone:isnil(), "no generator")
t:add_processor_by_index(tone, 0, nil, true)
-- Mode 0.35: pink noise.
ARDOUR.LuaAPI.set_processor_param(tone, 0, 0.35)
local q = ARDOUR.LuaAPI.new_plugin(s, id, ARDOUR.PluginType.VST3, "")
assert(not q:isnil(), "no quavelle")
t:add_processor_by_index(q, 1, nil, true)
local plugin = q:to_insert():plugin(0)
local labels = {}
for i = 0, plugin:parameter_count() - 1 do
  labels[#labels + 1] = plugin:parameter_label(i)
end
print("parameters: " .. table.concat(labels, ", "))
-- Mix, Ardour's parameter 3, away from its default.
ARDOUR.LuaAPI.set_processor_param(q, 3, 0.8)
s:save_state("", false, false, false, false, false)
local fmt = s:simple_export()
assert(fmt:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"))
fmt:set_range(0, 96000)
fmt:set_folder(dir)
fmt:set_name("export")
assert(fmt:run_export(), "export failed")
-- The marker that the work is done, flushed: Ardour 7.3 now and then aborts in its own teardown
-- inside close_session(), and an abort loses whatever stdout still buffers.
print("exported")
io.stdout:flush()
close_session()
