-- Every host parameter of KDR Quorvel through an Ardour session and back, headless:
--   QV_FORMAT=VST3 QV_STEP=save ardour7-lua scripts/ardour-parameter-roundtrip.lua
--   QV_FORMAT=VST3 QV_STEP=load ardour7-lua scripts/ardour-parameter-roundtrip.lua
-- (QV_FORMAT=LXVST with LXVST_PATH for VST2.) "save" makes a session in QV_DIR (default
-- /tmp/quorvel-roundtrip) with the instrument on a track, sets every parameter to 37 % of its
-- range (switches and lists on the nearer step), plays a second and saves; "load" reopens it in a fresh process and plays a second.
-- Each step writes "index value" lines to before_<format>.txt or after_<format>.txt there.
local format = os.getenv("QV_FORMAT") or "VST3"
local step = os.getenv("QV_STEP") or "save"
local folder = os.getenv("QV_DIR") or "/tmp/quorvel-roundtrip"

local function each_parameter(processor, visit)
  local limit = processor:to_insert():plugin(0):parameter_count()
  local n = 0
  while n < limit do
    local ok, list, _, descriptor = pcall(ARDOUR.LuaAPI.plugin_automation, processor, n)
    if not ok or list:isnil() then break end
    visit(n, descriptor)
    n = n + 1
  end
  return n
end

local function play_a_second()
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(1000000)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
end

local function write_values(processor, name)
  local file = io.open(folder .. "/" .. name .. "_" .. format .. ".txt", "w")
  each_parameter(processor, function(n) file:write(n, " ", ARDOUR.LuaAPI.get_processor_param(processor, n), "\n") end)
  file:close()
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
AudioEngine:set_sample_rate(48000)
AudioEngine:start(false)
local session = folder .. "/session_" .. format
if step == "save" then
  os.execute("mkdir -p " .. folder)
  assert(create_session(session, "roundtrip", 48000), "no session")
  local track = Session:new_audio_track(1, 2, nil, 1, "Q", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
  local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
  local processor = ARDOUR.LuaAPI.new_plugin(Session, "KDR Quorvel", kind, "")
  assert(not processor:isnil(), "KDR Quorvel is not among the scanned plug-ins")
  track:add_processor_by_index(processor, 0, nil, true)
  print("parameters", each_parameter(processor, function(n, d)
    local value = d.lower + 0.37 * (d.upper - d.lower)
    -- A switch or list as a host's own control sets it: on a whole step.
    if d.toggled or d.enumeration then value = math.floor(value + 0.5) end
    ARDOUR.LuaAPI.set_processor_param(processor, n, value)
  end))
  play_a_second()
  write_values(processor, "before")
  Session:save_state("", false, false, false, false, false)
else
  assert(load_session(session, "roundtrip"), "no session")
  local processor = Session:route_by_name("Q"):nth_plugin(0)
  play_a_second()
  write_values(processor, "after")
end
close_session()
